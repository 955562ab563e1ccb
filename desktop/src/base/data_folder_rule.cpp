#include "base/data_folder_rule.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace talvio::data_folder_rule {

namespace {

bool absolute(const char* value) { return value != nullptr && value[0] == '/'; }

bool join(char* out, size_t room, const char* a, const char* b) {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > room) return false;
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return true;
}

}  // namespace

bool folder_for(const char* xdg_data_home, const char* home, const char* temp_dir, char* out, size_t room) noexcept {
    if (absolute(xdg_data_home)) return join(out, room, xdg_data_home, "/talvio");
    if (absolute(home)) return join(out, room, home, "/.local/share/talvio");
    return fallback_for(temp_dir, out, room);
}

bool fallback_for(const char* temp_dir, char* out, size_t room) noexcept {
    return join(out, room, absolute(temp_dir) ? temp_dir : "/tmp", "/talvio");
}

Check prepare(const char* folder) noexcept {
    const size_t length = std::strlen(folder);
    if (length == 0 || length >= PATH_MAX) return {Problem::system, ENAMETOOLONG};
    char path[PATH_MAX];
    std::memcpy(path, folder, length + 1);
    // The parents, each as it is missing.
    for (char* at = path + 1; *at; ++at) {
        if (*at != '/') continue;
        *at = '\0';
        (void)::mkdir(path, 0777);
        *at = '/';
    }
    if (::mkdir(folder, 0700) != 0 && errno != EEXIST) return {Problem::system, errno};
    struct stat st {};
    if (::lstat(folder, &st) != 0) return {Problem::system, errno};
    const uid_t me = ::geteuid();
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != me) return {Problem::link_of_another_user, 0};
        if (::stat(folder, &st) != 0) return {Problem::system, errno};
    }
    if (!S_ISDIR(st.st_mode)) return {Problem::not_a_folder, 0};
    // Root's own folder (a file system it mounted, say) plants nothing: what is wrong is that this
    // user cannot write it.
    if (st.st_uid != me && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {Problem::roots, 0};
    if (st.st_uid != me) return {Problem::another_users, 0};
    // A folder others may write is as good as theirs: they could plant or swap its files.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return {Problem::writable_by_others, 0};
    if (::access(folder, W_OK | X_OK) != 0) return {Problem::system, errno};
    return {};
}

}  // namespace talvio::data_folder_rule
