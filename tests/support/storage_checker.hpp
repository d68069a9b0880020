#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"

namespace test {

/// Fails the test when the engine's check finds the session's database file damaged: a page with two owners, or with
/// one and free, a map or a header that disagrees, a page that does not read. Answers the number of pages that are in
/// use without an owner: 0, unless some session has changes pending or a kill has leaked some.
inline int CheckPageOwnership(kes::TKESLocalSession& session) {
    try {
        return static_cast<int>(kes::CheckDatabaseFile(session).size());
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        return -1;
    }
}

}  // namespace test
