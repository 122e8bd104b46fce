// Runs of the towline binary from a test, each in a scratch folder of its own
// that holds the run's standard output ("out.txt") and error ("err.txt").
// A run that names no --data-dir keeps its stored progress in the folder's
// "data", so runs never share a store unless a test hands one over.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace towline::app::testing {

class BinaryRun {
 public:
  // `binary` is the program's path; `tag` names the scratch folder.
  BinaryRun(std::string binary, const std::string& tag) : binary_(std::move(binary)) {
    dir = std::filesystem::temp_directory_path() /
          ("towline_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~BinaryRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  BinaryRun(const BinaryRun&) = delete;
  BinaryRun& operator=(const BinaryRun&) = delete;

  // Runs the binary with `args`; returns its exit status (-1 when it did not
  // exit by itself).
  // `prefix` goes before the program (an `env ...` to set its environment).
  int Run(const std::string& args, const std::string& prefix = "") const {
    std::string all = args;
    if (args.find("--data-dir") == std::string::npos)
      all += " --data-dir " + (dir / "data").string();
    const std::string cmd = prefix + " " + binary_ + " " + all + " >" + (dir / "out.txt").string() +
                            " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string LastErrorLine() const {
    std::istringstream in(Read("err.txt"));
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
      if (!line.empty()) last = line;
    }
    return last;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
  }

  std::filesystem::path dir;

 private:
  std::string binary_;
};

}  // namespace towline::app::testing
