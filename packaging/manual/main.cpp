// help_to_manual: writes a program's manual page from its own --help (and, for a tool with
// commands, from each command's), so the two cannot disagree.
//   help_to_manual OUT.6 --section S --date D --footer F --manual M [--see-also NAME(S)]...
//                  [--commands] -- PROGRAM
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "help_to_manual.h"

// Parses the options, runs the program with --help through Output, and with --commands runs it
// again for each name ListedCommands finds in that text. The collected PageSource goes to
// ManualPage, and the page gets its final path by a rename as the last step. A bad command line
// ends in Usage with status 2; failures after parsing are thrown, caught in main and turned into
// status 1.
extern char** environ;

namespace {

// The standard output of PROGRAM ARGS..., run without a shell; an error unless it exits 0.
std::string Output(const std::vector<std::string>& command) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the write end must be copied onto standard output before both pipe descriptors
  // are closed. Standard error is left alone, so the program's own messages stay visible.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before reading: while it is open, read never
  // returns 0 and the loop would hang.
  close(pipe_fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  close(pipe_fds[0]);
  std::string what;
  for (const std::string& arg : command) {
    if (!what.empty()) what += ' ';
    what += arg;
  }
  // posix_spawn returns its error number instead of setting errno. No child exists in this case,
  // so this throw must come before waitpid.
  if (spawned != 0) throw std::runtime_error("cannot run " + what + ": " + std::strerror(spawned));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(what + " failed");
  return out;
}

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "help_to_manual: " << why
            << "\nusage: help_to_manual OUT --section S --date D --footer F --manual M [--see-also NAME(S)]... [--commands] -- PROGRAM\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage("no output file");
  const std::filesystem::path out_path = args[0];
  manual::PageSource source;
  bool with_commands = false;
  std::string program;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as another option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) Usage(a + " needs a value");
      return args[++i];
    };
    // The -- is accepted only with exactly one argument after it: among 6 arguments it must be at
    // index 4, with the program at 5.
    if (a == "--section") source.section = value();
    else if (a == "--date") source.date = value();
    else if (a == "--footer") source.footer = value();
    else if (a == "--manual") source.manual = value();
    else if (a == "--see-also") source.see_also.push_back(value());
    else if (a == "--commands") with_commands = true;
    else if (a == "--" && i + 2 == args.size()) program = args[++i];
    else Usage("unexpected '" + a + "'");
  }
  if (program.empty() || source.section.empty()) Usage("a program and a section are needed");
  source.program = std::filesystem::path(program).filename().string();

  try {
    source.help = Output({program, "--help"});
    if (with_commands) {
      for (const std::string& name : manual::ListedCommands(source.help)) {
        std::string help = Output({program, name, "--help"});
        // Another name of a command above has that command's help: it gets no section.
        bool alias = false;
        for (const manual::CommandHelp& c : source.commands) alias = alias || c.help == help;
        if (!alias) source.commands.push_back({name, std::move(help)});
      }
      // The first name listed can't be an alias and gets an entry, so this is empty only when the
      // list was.
      if (source.commands.empty()) throw std::runtime_error(program + " --help lists no commands");
    }
    const std::string page = manual::ManualPage(source);
    // Written whole under another name first, so a failed run leaves no half page.
    const std::filesystem::path partial = out_path.string() + ".part";
    {
      std::ofstream file(partial, std::ios::binary | std::ios::trunc);
      file << page;
      // Buffered data may be written only at close, so the stream is tested after it.
      file.close();
      if (!file) throw std::runtime_error("cannot write " + partial.string());
    }
    // Both names are in one folder, so the rename replaces an older page in one step.
    std::filesystem::rename(partial, out_path);
  } catch (const std::exception& e) {
    std::cerr << "help_to_manual: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
