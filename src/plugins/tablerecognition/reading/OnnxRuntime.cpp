/*
 * Loads the ONNX Runtime shared library, builds one CPU session from a model file and passes float
 * tensors through it, calling everything through the library's table of function pointers. open()
 * sets the library, the table and the handles in that order, then reads the names of the model's
 * first input and output, which run() hands over with its tensors. A call that can fail returns a
 * status; failure() turns it into text and frees it, and an empty text lets the next step go
 * ahead. run() changes no member, so concurrent calls share only the session.
 */
#include "OnnxRuntime.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Positions in the library's table of functions.
enum Slot : size_t {
    // Each number is an index counted from 0. A wrong one would call some other function with
    // these arguments, and nothing would notice before the call.
    getErrorMessage = 2,
    createEnv = 3,
    createSession = 7,
    runSession = 9,
    createSessionOptions = 10,
    setGraphOptimizationLevel = 23,
    setIntraOpThreads = 24,
    setInterOpThreads = 25,
    sessionInputName = 36,
    sessionOutputName = 37,
    createTensorWithData = 49,
    tensorData = 51,
    dimensionsCount = 61,
    dimensions = 62,
    tensorTypeAndShape = 65,
    createCpuMemoryInfo = 69,
    allocatorFree = 76,
    defaultAllocator = 78,
    releaseEnv = 92,
    releaseStatus = 93,
    releaseMemoryInfo = 94,
    releaseSession = 95,
    releaseValue = 96,
    releaseTensorTypeAndShape = 99,
    releaseSessionOptions = 100,
    // One past the highest position used, 101 here; it sizes Api::slots, so it stays last.
    slotCount
};

constexpr uint32_t interfaceVersion = 13;
constexpr int warningsOff = 3; // log errors only: the program reports what fails itself
constexpr int allOptimisations = 99;
constexpr int floatElements = 1;
constexpr int arenaAllocator = 1;
constexpr int defaultMemory = 0;

// Laid over memory the library owns, so the order of the two members is part of the layout.
struct ApiBase {
    const void *(*getApi)(uint32_t version) noexcept;
    const char *(*versionString)() noexcept;
};

} // namespace

// Laid over the library's own table and never created or freed here. The array covers only the
// positions named above; the table may go on after them.
struct OnnxRuntime::Api {
    void *slots[slotCount];

    // `Function` must be the exact signature of the function at `slot`: the cast accepts anything,
    // and a mismatch is undefined behaviour at the call.
    template<typename Function>
    Function at(Slot slot) const
    {
        return reinterpret_cast<Function>(slots[slot]);
    }
};

// Owns what open() creates. A pointer stays null until its create call succeeds, so an open() that
// stops halfway frees just what it made. `api` has to be set before any other member, as the
// destructor calls through it; the environment goes last because the session was created in it.
struct OnnxRuntime::Handles {
    const Api *api = nullptr;
    void *env = nullptr;
    void *options = nullptr;
    void *session = nullptr;
    void *memory = nullptr;
    ~Handles()
    {
        using Release = void (*)(void *) noexcept;
        if (memory)
            api->at<Release>(releaseMemoryInfo)(memory);
        if (session)
            api->at<Release>(releaseSession)(session);
        if (options)
            api->at<Release>(releaseSessionOptions)(options);
        if (env)
            api->at<Release>(releaseEnv)(env);
    }
};

using Status = void *;

// A null status means success. The message belongs to the status, so it is copied before the
// status is freed. A failure never gives an empty text, which callers would take for success.
QString OnnxRuntime::failure(void *status) const
{
    if (!status)
        return {};
    const QString message = QString::fromUtf8(m_api->at<const char *(*)(const void *) noexcept>(getErrorMessage)(status));
    m_api->at<void (*)(void *) noexcept>(releaseStatus)(status);
    return message.isEmpty() ? QStringLiteral("ONNX Runtime failed without saying why") : message;
}

std::unique_ptr<OnnxRuntime> OnnxRuntime::open(const QString &path, const QString &modelPath, int threads, QString *error)
{
    const auto fail = [&](const QString &why) -> std::unique_ptr<OnnxRuntime> {
        if (error)
            *error = why;
        return {};
    };
    if (!QFileInfo(modelPath).isFile())
        return fail(QStringLiteral("no model at %1").arg(modelPath));
    // The constructor is private, so std::make_unique cannot be used. From here on an early return
    // destroys the half-built runtime and its handles.
    std::unique_ptr<OnnxRuntime> runtime(new OnnxRuntime);
    runtime->m_library.setFileName(path);
    if (!runtime->m_library.load())
        return fail(runtime->m_library.errorString());
    const auto entry = reinterpret_cast<const ApiBase *(*)() noexcept>(runtime->m_library.resolve("OrtGetApiBase"));
    const ApiBase *base = entry ? entry() : nullptr;
    if (!base)
        return fail(QStringLiteral("%1 is not ONNX Runtime").arg(path));
    // The library answers null for an interface version it does not know, so the table is checked
    // before any slot is read.
    runtime->m_api = static_cast<const Api *>(base->getApi(interfaceVersion));
    if (!runtime->m_api)
        return fail(QStringLiteral("ONNX Runtime at %1 is older than 1.13").arg(path));
    runtime->m_version = QString::fromUtf8(base->versionString());

    const Api &api = *runtime->m_api;
    runtime->m_handles = std::make_unique<Handles>();
    Handles &handles = *runtime->m_handles;
    handles.api = runtime->m_api;
    const auto check = [&](Status status) { return runtime->failure(status); };
    QString why = check(api.at<Status (*)(int, const char *, void **) noexcept>(createEnv)(warningsOff, "vastel", &handles.env));
    // Each later step runs only while `why` is empty, so the first failure's message is the one
    // reported and no call gets a handle that was not made.
    if (why.isEmpty())
        why = check(api.at<Status (*)(void **) noexcept>(createSessionOptions)(&handles.options));
    if (why.isEmpty())
        why = check(api.at<Status (*)(void *, int) noexcept>(setIntraOpThreads)(handles.options, threads));
    if (why.isEmpty())
        why = check(api.at<Status (*)(void *, int) noexcept>(setInterOpThreads)(handles.options, 1));
    if (why.isEmpty())
        why = check(api.at<Status (*)(void *, int) noexcept>(setGraphOptimizationLevel)(handles.options, allOptimisations));
    const QByteArray model = QFile::encodeName(modelPath);
    if (why.isEmpty())
        why = check(api.at<Status (*)(const void *, const char *, const void *, void **) noexcept>(createSession)(
            handles.env, model.constData(), handles.options, &handles.session));
    if (why.isEmpty())
        why = check(api.at<Status (*)(int, int, void **) noexcept>(createCpuMemoryInfo)(arenaAllocator, defaultMemory,
                                                                                        &handles.memory));
    // The default allocator belongs to the library, so it is not kept in Handles or released.
    void *allocator = nullptr;
    if (why.isEmpty())
        why = check(api.at<Status (*)(void **) noexcept>(defaultAllocator)(&allocator));
    using Name = Status (*)(const void *, size_t, void *, char **) noexcept;
    for (const auto &[slot, name] : {std::pair{sessionInputName, &runtime->m_inputName},
                                     std::pair{sessionOutputName, &runtime->m_outputName}}) {
        char *value = nullptr;
        if (why.isEmpty())
            why = check(api.at<Name>(slot)(handles.session, 0, allocator, &value));
        // The library allocated the name with `allocator`, so it is copied and then given back to
        // the same one. check() is called here only to free a possible status; its text is
        // ignored.
        if (value) {
            *name = QByteArray(value);
            check(api.at<Status (*)(void *, void *) noexcept>(allocatorFree)(allocator, value));
        }
    }
    if (!why.isEmpty())
        return fail(QStringLiteral("ONNX Runtime could not load %1: %2").arg(modelPath, why));
    return runtime;
}

OnnxRuntime::~OnnxRuntime()
{
    // The handles go before the library that frees them is closed.
    m_handles.reset();
}

// `input` must hold as many floats as the product of `shape`: {1, 3, 48, 320} needs 46080, or
// 184320 bytes. On failure `output` keeps its old contents, while `outputShape` may already have
// changed.
bool OnnxRuntime::run(std::vector<float> &input, const std::vector<int64_t> &shape, std::vector<float> &output,
                      std::vector<int64_t> &outputShape, QString *error) const
{
    const Api &api = *m_api;
    using Release = void (*)(void *) noexcept;
    void *in = nullptr;
    void *out = nullptr;
    void *info = nullptr;
    // The tensor wraps the buffer of `input` without copying it, so the vector must not be resized
    // or destroyed before `in` is released.
    QString why = failure(api.at<Status (*)(const void *, void *, size_t, const int64_t *, size_t, int, void **) noexcept>(
        createTensorWithData)(m_handles->memory, input.data(), input.size() * sizeof(float), shape.data(), shape.size(),
                              floatElements, &in));
    const char *inputName = m_inputName.constData();
    const char *outputName = m_outputName.constData();
    // `out` goes in as null, which asks the library to allocate the output; it is then released
    // below.
    if (why.isEmpty())
        why = failure(api.at<Status (*)(void *, const void *, const char *const *, const void *const *, size_t,
                                        const char *const *, size_t, void **) noexcept>(runSession)(
            m_handles->session, nullptr, &inputName, &in, 1, &outputName, 1, &out));
    if (why.isEmpty())
        why = failure(api.at<Status (*)(const void *, void **) noexcept>(tensorTypeAndShape)(out, &info));
    size_t count = 0;
    if (why.isEmpty())
        why = failure(api.at<Status (*)(const void *, size_t *) noexcept>(dimensionsCount)(info, &count));
    // The number of dimensions is asked for first, so that the vector has room when the library
    // fills it.
    if (why.isEmpty()) {
        outputShape.assign(count, 0);
        why = failure(api.at<Status (*)(const void *, int64_t *, size_t) noexcept>(dimensions)(info, outputShape.data(), count));
    }
    void *data = nullptr;
    if (why.isEmpty())
        why = failure(api.at<Status (*)(void *, void **) noexcept>(tensorData)(out, &data));
    // `data` points into `out`, so the values are copied before `out` is released. A shape of {1,
    // 40, 100} gives 4000 floats; a negative dimension counts as 0 and gives none.
    if (why.isEmpty()) {
        size_t total = 1;
        for (int64_t dimension : outputShape)
            total *= size_t(std::max<int64_t>(dimension, 0));
        const float *values = static_cast<const float *>(data);
        output.assign(values, values + total);
    }
    // Reached after success and failure alike; the null checks cover the steps that were skipped.
    if (info)
        api.at<Release>(releaseTensorTypeAndShape)(info);
    if (out)
        api.at<Release>(releaseValue)(out);
    if (in)
        api.at<Release>(releaseValue)(in);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}
