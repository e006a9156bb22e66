#pragma once

// A console reporter that also keeps each benchmark's fastest repetition, in CPU and in
// real time per iteration, for the lines a benchmark prints beside its targets at the
// end: the fastest is what the code costs when the machine is not busy with something
// else.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name;
            keepFastest(cpu, name, run.GetAdjustedCPUTime());
            keepFastest(real, name, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> cpu;
    std::map<std::string, double> real;

private:
    static void keepFastest(std::map<std::string, double> &times, const std::string &name, double time)
    {
        const auto it = times.find(name);
        if (it == times.end() || time < it->second)
            times[name] = time;
    }
};
