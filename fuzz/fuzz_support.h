// What the fuzz targets share: a private drive C: for those that touch files,
// and a check that ends the run with a message when a property fails.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"

// Stops the run: libFuzzer records the input that did it.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// A fresh directory under TMPDIR (else /tmp), mounted as C:\ and made the
// current directory; made once per process.
inline const std::string& PrivateDriveC() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kfuzz-XXXXXX";
    if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) {
      std::perror("kfuzz: private drive");
      std::exit(1);
    }
    MountDriveC(templ);
    return templ;
  }();
  return root;
}
