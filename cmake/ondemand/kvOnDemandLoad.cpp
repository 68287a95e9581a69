// The lookup behind the entries of a library that stands in for outside
// shared libraries (cmake/KvOnDemand.cmake): the first call of an entry loads
// the library that defines the function, finds the function there and keeps
// its address in the entry's slot, so that later calls jump straight to it.
//
// A library is loaded (added to the program's global scope, so that what it
// loads later finds it too) by the first thread that needs it. Its own static
// constructors run inside that load and may call its exported functions
// through these entries: a second load of the same library from there
// returns at once (the library is already in place), so no lock of ours is
// held while it loads.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
// Written by kv_on_demand_stub.py beside the entries.
extern std::atomic<void *> kvOnDemandSlots[];
extern std::atomic<void *> kvOnDemandHandles[];
extern const std::uint32_t kvOnDemandCount;
extern const std::uint32_t kvOnDemandLibraryCount;
extern const std::uint32_t kvOnDemandNameOffsets[];
extern const std::uint8_t kvOnDemandLibraryOf[];
extern const std::uint8_t kvOnDemandLibraryLocal[];
extern const char kvOnDemandNames[];
extern const char kvOnDemandLibraries[];

void *kvOnDemandResolve(std::uint32_t AIndex) __attribute__((visibility("hidden")));
}

namespace {

const char *onDemandLibraryName(unsigned ALibrary)
{
    const char *name = kvOnDemandLibraries;
    for (unsigned i = 0; i < ALibrary; ++i)
        while (*name++) {}
    return name;
}

[[noreturn]] void onDemandFail(const char *AWhat, const char *AName, const char *ALibrary)
{
    const char *error = dlerror();
    std::fprintf(stderr, "%s %s in %s: %s\n", AWhat, AName, ALibrary, error ? error : "not found");
    std::fflush(stderr);
    std::abort();
}

} // namespace

void *kvOnDemandResolve(std::uint32_t AIndex)
{
    const char *name = kvOnDemandNames + kvOnDemandNameOffsets[AIndex];
    const unsigned library = kvOnDemandLibraryOf[AIndex];
    const char *libraryName = onDemandLibraryName(library);
    if (library >= kvOnDemandLibraryCount)
        onDemandFail("Cannot look up", name, libraryName);
    void *handle = kvOnDemandHandles[library].load(std::memory_order_acquire);
    if (!handle) {
        // A library loaded apart binds to itself first and stays out of the
        // global scope (kv_on_demand_stub.py, --local).
        const int flags =
            kvOnDemandLibraryLocal[library] ? RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND : RTLD_LAZY | RTLD_GLOBAL;
        handle = dlopen(libraryName, flags);
        if (!handle)
            onDemandFail("Cannot load the library for", name, libraryName);
        kvOnDemandHandles[library].store(handle, std::memory_order_release);
    }
    void *address = dlsym(handle, name);
    if (!address)
        onDemandFail("Cannot find", name, libraryName);
    kvOnDemandSlots[AIndex].store(address, std::memory_order_release);
    return address;
}
