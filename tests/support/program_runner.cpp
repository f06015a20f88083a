/*
 * Runs a program as a child process and returns its exit status plus everything it wrote. Its
 * standard output and error go to files in a fresh TempDir, and its input comes from NUL. The
 * parent polls the child while it runs, so a callback can act between waits. Handle closes each
 * kernel handle when it goes out of scope. Quote builds a command line that the child's C runtime
 * splits back into the same arguments.
 */
#include "program_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "temp_dir.h"

namespace {

// Owns one kernel handle and closes it on destruction, unless it is null or INVALID_HANDLE_VALUE.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A file the child writes into: inheritable, opened for writing.
HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  // bInheritHandle TRUE lets the child receive the handle, and shared read and write access leaves
  // the file open to others while the child writes.
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Quotes an argument the way the C runtime splits a command line.
std::string Quote(const std::string& argument) {
  // An empty argument still gets quotes; without them it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes need doubling only before a quote: a\"b becomes "a\\\"b", three backslashes then
    // the quote. Backslashes before any other character are kept as they are.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workDir, const std::function<void(DWORD processId)>& whileRunning) {
  TempDir streams;
  const std::string outPath = streams.File("out");
  const std::string errPath = streams.File("err");
  ProgramRun run;
  {
    Handle out(InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS));
    Handle err(InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS));
    Handle in(InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING));
    std::string commandLine = Quote(program);
    for (const std::string& argument : arguments) commandLine += " " + Quote(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION process{};
    // Handle inheritance must be on for the child to get the three stream handles.
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, workDir.c_str(), &startup, &process)) {
      throw std::runtime_error("cannot start " + program);
    }
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    constexpr DWORD kPollMs = 50;
    constexpr DWORD kLimitMs = 120000;
    const DWORD started = GetTickCount();
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
      // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps.
      if (GetTickCount() - started > kLimitMs) {
        TerminateProcess(process.hProcess, 1);
        // Waits until termination completes, so the exit code read below is final.
        WaitForSingleObject(process.hProcess, INFINITE);
        ADD_FAILURE() << program << " did not finish in two minutes";
        break;
      }
      // Runs only after a 50 ms wait times out, so it is never called once the program has ended.
      if (whileRunning) whileRunning(process.dwProcessId);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    run.status = static_cast<int>(status);
  }
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}
