// rescomp: compiles the text sources of one resource blob, or lists a blob.
//
//   rescomp --languages <file> [--bin <out.bin>] [--cpp <out.cpp> --symbol <name>]
//           [--strict] [--missing <code>|all] <sources...>
//   rescomp --dump <blob.bin>
//
// Exits 1 on any error; prints how many texts still lack a translation
// (--strict makes that an error, --missing lists them).
#include <fstream>
#include <iostream>
#include <sstream>

#include "RcCompiler.h"

namespace {
// Returns 2 so that main can pass it straight on as the exit code, distinct from the 1 of a failed
// run.
int Usage() {
  std::cerr << "usage: rescomp --languages <file> [--bin <out.bin>] [--cpp <out.cpp> --symbol <name>] "
               "[--strict] [--missing <code>|all] <sources...>\n"
               "       rescomp --dump <blob.bin>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string languages, bin, cpp, symbol, dump, missing;
  bool strict = false;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches none of the value branches and falls
    // through to the "--" test, so a trailing "--bin" ends in the usage text.
    const bool hasValue = i + 1 < argc;
    if (a == "--languages" && hasValue)
      languages = argv[++i];
    else if (a == "--bin" && hasValue)
      bin = argv[++i];
    else if (a == "--cpp" && hasValue)
      cpp = argv[++i];
    else if (a == "--symbol" && hasValue)
      symbol = argv[++i];
    else if (a == "--dump" && hasValue)
      dump = argv[++i];
    else if (a == "--missing" && hasValue)
      missing = argv[++i];
    else if (a == "--strict")
      strict = true;
    else if (a.rfind("--", 0) == 0)
      return Usage();
    else
      sources.push_back(a);
  }
  // A dump takes precedence: sources and the other options are then ignored.
  if (!dump.empty()) {
    std::ifstream f(dump, std::ios::binary);
    if (!f) {
      std::cerr << dump << ": cannot read\n";
      return 1;
    }
    std::ostringstream s;
    s << f.rdbuf();
    const std::string data = s.str();
    std::string out;
    const bool ok = rc::Dump(rc::Bytes(data.begin(), data.end()), &out);
    // Printed even when the dump fails, so whatever text was produced before the failure is still
    // shown.
    std::cout << out;
    return ok ? 0 : 1;
  }
  if (languages.empty() || (!cpp.empty() && symbol.empty())) return Usage();

  rc::Compiler c;
  c.SetStrict(strict);
  bool ok = c.SetLanguagesFromFile(languages);
  // AddSource stands left of && so that it runs for every source even after a failure; one run
  // then reports the errors of all files. Build runs only if everything loaded.
  for (const std::string& s : sources) ok = c.AddSource(s) && ok;
  ok = ok && c.Build();
  for (const std::string& e : c.Errors()) std::cerr << "rescomp: " << e << "\n";
  // Entries begin with the language code and a colon. With "de", the first three characters are
  // compared with "de:"; without --missing, the lone ":" matches no entry.
  for (const std::string& m : c.MissingList())
    if (missing == "all" || m.compare(0, missing.size() + 1, missing + ":") == 0) std::cout << m << "\n";
  if (!ok) return 1;
  if (c.Missing() > 0) {
    const std::string blobName = !symbol.empty() ? symbol : !bin.empty() ? bin : "blob";
    std::cout << "rescomp: " << blobName << ": " << c.Missing()
              << " texts still lack a translation (English used):";
    for (const std::string& m : c.MissingReport()) std::cout << " " << m;
    std::cout << "\n";
  }
  // Reached only without errors, so a failed compile leaves existing output files untouched. With
  // neither --bin nor --cpp the run is just a check.
  const rc::Bytes blob = c.Blob();
  if (!bin.empty() && !rc::WriteFile(bin, std::string(blob.begin(), blob.end()))) {
    std::cerr << "rescomp: cannot write " << bin << "\n";
    return 1;
  }
  if (!cpp.empty() && !rc::WriteFile(cpp, rc::CppSource(blob, symbol))) {
    std::cerr << "rescomp: cannot write " << cpp << "\n";
    return 1;
  }
  return 0;
}
