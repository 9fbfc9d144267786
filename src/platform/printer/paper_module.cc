#include "platform/printer/paper_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace talno {
namespace {

// The folder of the running program, from /proc/self/exe; empty when it
// cannot be read.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

// Where the module may be, first found first: beside the program (its build
// folder), then where it is installed, relative to the installed program.
std::vector<std::string> ModuleCandidates() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  return {folder + "/" TALNO_PAPER_MODULE_NAME,
          folder + "/" TALNO_PAPER_MODULE_FROM_PROGRAM};
}

// The module's entry point, loaded once; throws PrinterUnusable when no
// candidate loads.
PaperModuleEntry LoadEntry() {
  static PaperModuleEntry entry = nullptr;
  if (entry != nullptr) return entry;
  const std::vector<std::string> candidates = ModuleCandidates();
  std::string why = candidates.empty() ? "the program's folder is unknown"
                                       : "neither " + candidates[0] + " nor " +
                                             candidates[1] + " is there";
  for (const std::string& candidate : candidates) {
    if (::access(candidate.c_str(), F_OK) != 0) continue;
    // Never unloaded: the devices it makes live as long as the program.
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = ::dlerror();
      why = error != nullptr ? error : candidate;
      continue;
    }
    void* symbol = ::dlsym(module, kPaperModuleEntry);
    if (symbol == nullptr) {
      why = candidate + " has no " + kPaperModuleEntry;
      continue;
    }
    entry = reinterpret_cast<PaperModuleEntry>(symbol);
    return entry;
  }
  throw PrinterUnusable("the paper printers cannot be loaded (" + why + ")");
}

}  // namespace

bool IsPaperSetting(const std::string& setting) {
  return setting == "cups" || setting.rfind("cups:", 0) == 0 ||
         setting.rfind("pdf:", 0) == 0;
}

std::unique_ptr<PrinterDevice> OpenPaperPrinter(const std::string& setting,
                                                const std::string& keep_path) {
  return std::unique_ptr<PrinterDevice>(LoadEntry()(setting, keep_path));
}

}  // namespace talno
