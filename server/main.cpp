// quote-server: the simulated quote server the terminal logs in to.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "HttpResponder.h"
#include "UpdateSite.h"
#include "Options.h"
#include "Server.h"
#include "UserStore.h"

namespace {

// volatile sig_atomic_t is a type a signal handler may write; the loop in Serve reads it between
// polls.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// One line from standard input, not echoed when it is a terminal.
std::string ReadPassword() {
    termios saved{};
    // Piped input fails this test, so it is read with no prompt and no terminal change.
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        // saved stays untouched so that the echo can be put back after the read.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << "password: " << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << '\n';
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Load comes first because Save writes the whole file: the users already there are kept, the named
// one is added or replaced, and a malformed file stops the command before anything is written.
int AddUser(const qs::Options& options, const std::string& name) {
    qs::UserStore users;
    std::string error;
    if (!users.Load(options.usersFile, &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    const std::string password = ReadPassword();
    // End of input also gives an empty line and is refused here.
    if (password.empty() || password.size() > 99) {
        std::cerr << "the password must have 1 to 99 bytes\n";
        return 1;
    }
    const auto limits = options.fastHashing ? qs::UserStore::Limits::Minimum : qs::UserStore::Limits::Interactive;
    if (!users.Add(name, password, limits)) {
        std::cerr << "cannot store the user name\n";
        return 1;
    }
    if (!users.Save(options.usersFile, &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cerr << "user stored in " << options.usersFile << '\n';
    return 0;
}

int Serve(const qs::Options& options) {
    qs::Server server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "quote-server: " << error << '\n';
        return 1;
    }
    // The web side of the demo: the news stories' image, the update
    // descriptor and the maker's pages.
    qs::HttpResponder http;
    if (!options.httpHost.empty()) {
        // Paths are registered before Start, and without an HTTP host the responder is not
        // started.
        http.Serve("/images/index_03.gif", "image/gif", qs::NewsBannerGif());
        qs::ServeUpdateSite(http, {options.updateVersion, options.updateStatus});
        if (!http.Start(options.httpHost, options.httpPort, &error)) {
            std::cerr << "quote-server: " << error << '\n';
            return 1;
        }
    }
    // From here SIGINT and SIGTERM set the flag, so the loop ends and both servers are destroyed
    // on the normal return.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cerr << "quote-server listening on " << options.host << ':' << options.port << ", "
              << server.GetUniverse().Contracts().size() << " contracts, " << server.Users().Size() << " users\n";
    while (!g_stop) {
        // The two arguments add up to 50 either way: 50 and 0 without the web side, 25 and 25 with
        // it.
        server.Poll(options.httpHost.empty() ? 50 : 25);
        http.Poll(options.httpHost.empty() ? 0 : 25);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const qs::CommandLine line = qs::ParseCommandLine({argv + 1, argv + argc});
    if (line.help) {
        std::cout << qs::Usage();
        return 0;
    }
    // Command line mistakes return 2, while failures in AddUser and Serve return 1.
    if (!line.error.empty()) {
        std::cerr << "quote-server: " << line.error << '\n' << qs::Usage();
        return 2;
    }
    return line.addUser ? AddUser(line.options, *line.addUser) : Serve(line.options);
}
