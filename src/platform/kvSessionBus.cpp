#include "kvSessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kv {

namespace {

bool isExecutableFile(const std::string &AFile)
{
    struct stat st
    {
    };
    return stat(AFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(AFile.c_str(), X_OK) == 0;
}

bool isSocket(const std::string &AFile)
{
    struct stat st
    {
    };
    return stat(AFile.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

bool sessionBusLaunchCannotSucceed(const char *AAddress, const char *ARuntimeDir, const char *APath,
                                   const std::string &ALauncherDir)
{
    if (AAddress)
        return false;
    if (ARuntimeDir && *ARuntimeDir && isSocket(std::string(ARuntimeDir) + "/bus"))
        return false;
    if (!ALauncherDir.empty() && isExecutableFile(ALauncherDir + "/dbus-launch"))
        return false;
    // The search path as the C library's execvp() reads it: folders between
    // colons, an empty one being the current folder.
    const std::string path = APath ? APath : "/bin:/usr/bin";
    std::string::size_type from = 0;
    while (from <= path.size()) {
        std::string::size_type to = path.find(':', from);
        if (to == std::string::npos)
            to = path.size();
        const std::string dir = to > from ? path.substr(from, to - from) : std::string(".");
        if (isExecutableFile(dir + "/dbus-launch"))
            return false;
        from = to + 1;
    }
    return true;
}

void skipSessionBusLaunchThatCannotSucceed()
{
    if (sessionBusLaunchCannotSucceed(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                                      std::getenv("PATH")))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace kv
