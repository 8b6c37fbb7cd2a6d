// The environment of a restricted session, built rather than inherited: the
// launcher's own and every child's.
#pragma once
#include <string>
#include <vector>

struct RestrictedEnvironmentPlan {
  std::string user, home;                 // from the password database
  std::string path;                       // fixed at build time
  std::vector<std::string> terminfoDirs;  // the system's terminfo databases
  std::string refuser;                    // the program that refuses to run
};

struct BuiltEnvironment {
  std::vector<std::string> variables;  // "NAME=value"
  std::vector<std::string> dropped;    // names of given variables left out
  std::vector<std::string> replaced;   // names given with another value than the one set
};

// From the variables given ("NAME=value", the first of a name counting):
// HOME, USER, LOGNAME, PATH and SHELL, EDITOR and VISUAL (the refusing
// program), LESSSECURE=1, SYSTEMD_PAGERSECURE=1 set; TERM kept when the
// system's terminfo has it; LANG and LC_* kept when their value holds no
// "/"; SSH_* kept for the log. Everything else is dropped.
BuiltEnvironment BuildRestrictedEnvironment(const std::vector<std::string>& given,
                                            const RestrictedEnvironmentPlan& plan);
// Whether one of the terminfo databases has an entry of that name (under its
// first letter, or that letter's hex code). A name with "/" never counts.
bool SystemTerminfoHas(const std::string& term, const std::vector<std::string>& dirs);
// /usr/sbin/nologin, else /bin/false.
std::string RefusingProgram();
// The process's environment becomes exactly these variables; false when one
// cannot be set.
bool ReplaceEnvironment(const std::vector<std::string>& variables);
// The process's environment as it is.
std::vector<std::string> CurrentEnvironment();
