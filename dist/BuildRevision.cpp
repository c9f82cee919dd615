#include "dist/BuildRevision.h"

#include "dist/ProgramVersion.h"

std::string KestroFullVersion()
{
    std::string version = KestroVersion();
    if (*KestroRevision() != '\0')
        version += std::string(" (git ") + KestroRevision() + ")";
    return version;
}

std::string VersionText(const std::string& program)
{
    return program + " " + KestroFullVersion() + "\n" + KestroCopyright() + "\nLicence: " + KestroLicence() + "\n";
}
