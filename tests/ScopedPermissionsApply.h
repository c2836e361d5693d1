#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace zolv::test
{
/** Permissions apply for the object's lifetime: a test that runs as root becomes the
    unprivileged user "nobody" and becomes root again at the end. */
class ScopedPermissionsApply
{
public:
    ScopedPermissionsApply()
    {
        if (::geteuid() != 0)
        {
            applies = true;
            return;
        }

        constexpr uid_t nobody = 65534;
        if (::setresgid (nobody, nobody, 0) != 0)
            return;
        if (::setresuid (nobody, nobody, 0) != 0)
        {
            [[maybe_unused]] const auto restored = ::setresgid (0, 0, 0);
            return;
        }
        dropped = applies = true;
    }

    ~ScopedPermissionsApply()
    {
        if (dropped)
        {
            [[maybe_unused]] const auto user = ::setresuid (0, 0, 0);
            [[maybe_unused]] const auto group = ::setresgid (0, 0, 0);
        }
    }

    bool permissionsApply() const noexcept { return applies; }

private:
    bool applies = false;
    bool dropped = false;
};
} // namespace zolv::test
