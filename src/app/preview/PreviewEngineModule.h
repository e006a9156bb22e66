#pragma once

class PreviewEngine;

// The web engine's module in this process: loaded on first use, from beside the program
// only, and never unloaded (surfaces of it may live until the end of the run). Main
// thread only.
class PreviewEngineModule {
public:
    // The module's engine, loaded now if it was not; null when it cannot be loaded
    // (asked once per run).
    static PreviewEngine *load();
    // Whether the module has been loaded into this process.
    static bool isLoaded();
};
