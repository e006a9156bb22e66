#pragma once

// The one main() of the benchmark programs: the application object their benchmarks
// need (drawn off screen unless a platform is named), Google Benchmark's flags, the run
// and its end. A program with steps of its own (a mode that runs no benchmark, a file to
// read, figures to print after the run) hands them in.

#include "support/MemoryAdvice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <cstdio>

namespace BenchMain {

enum class Application { core, gui, widgets };

struct Setup {
    Application application = Application::core;
    // The allocator tuned as the program tunes it.
    bool tuneAllocator = false;
    // XDG data and configuration in a folder of the run: for benchmarks whose stores
    // write, never into the user's.
    bool privateHome = false;
    // Arguments Google Benchmark does not know end the program with 1.
    bool strictArguments = false;
    // Before the flags are read: a mode of the program that runs no benchmark answers
    // its exit code.
    std::function<std::optional<int>(int argc, char **argv)> instead;
    // Once the flags are read (what is left of the arguments), before the run: a
    // non-zero answer ends the program with it.
    std::function<int(int argc, char **argv)> beforeRun;
    // Reports the run when set (for figures printed after it).
    benchmark::BenchmarkReporter *reporter = nullptr;
    std::function<void()> afterRun;
};

inline int run(int argc, char **argv, const Setup &setup)
{
    if (setup.tuneAllocator)
        MemoryAdvice::tuneAllocator();
    if (setup.application != Application::core && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QTemporaryDir> home;
    if (setup.privateHome) {
        home.emplace();
        qputenv("XDG_DATA_HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home->path().toUtf8());
    }
    std::unique_ptr<QCoreApplication> application;
    switch (setup.application) {
    case Application::core:
        application = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case Application::gui:
        application = std::make_unique<QGuiApplication>(argc, argv);
        break;
    case Application::widgets:
        application = std::make_unique<QApplication>(argc, argv);
        // A window a benchmark closes does not end the program.
        QApplication::setQuitOnLastWindowClosed(false);
        break;
    }
    if (setup.instead) {
        if (const std::optional<int> code = setup.instead(argc, argv))
            return *code;
    }
    benchmark::Initialize(&argc, argv);
    if (setup.strictArguments && benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (setup.beforeRun) {
        if (const int code = setup.beforeRun(argc, argv))
            return code;
    }
    if (setup.reporter)
        benchmark::RunSpecifiedBenchmarks(setup.reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    if (setup.afterRun)
        setup.afterRun();
    benchmark::Shutdown();
    return 0;
}

// A mode that runs every benchmark named by `filters` in a process of its own (their
// memory figures must not share a heap), unless the arguments name one already: the
// exit code, 1 when any of them failed; nothing when a filter was given.
inline std::optional<int> runEachAlone(int argc, char **argv, const QList<QByteArray> &filters)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--benchmark_filter", 18) == 0)
            return std::nullopt;
    }
    int status = 0;
    for (const QByteArray &filter : filters) {
        QList<QByteArray> arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(argv[i]);
        arguments.append("--benchmark_filter=" + filter);
        std::vector<char *> pointers;
        for (QByteArray &argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv("/proc/self/exe", pointers.data());
            ::_exit(127);
        }
        int childStatus = 0;
        ::waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}

} // namespace BenchMain
