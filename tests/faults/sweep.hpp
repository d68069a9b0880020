#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/faults/workload.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {

/// Whether $KES_FULL_SWEEPS asks for every point of each sweep, where the usual run takes a sample.
bool IsFullSweep();

/// Fails the test unless the session holds no lock in the file but that of its slot.
void ExpectNoLocks(TKESLocalSession& session);

/// Fails the test unless all indexes agree with their rows and no page has two owners. Answers the leaked pages.
int CheckStorage(TKESLocalSession& session);

/// The base of the sweeps: a database of small pages, so that little data gives deep trees and long chains, and the
/// workload's course without faults to compare with.
class TSweep : public testing::TestWithParam<TTestStorage> {
protected:
    /// The database between two steps of the workload.
    struct TStage {
        std::string File;
        TContent Content;
    };

    TSweep();
    ~TSweep() override;

    /// Counts a point of the sweep, and says whether this run visits it: one in `stride` is, picked by a fixed seed.
    bool Visits(int stride);

    std::string ReadFile() const;
    /// Nobody may be connected.
    void PutFile(const std::string& bytes) const;

    /// A closed component for the file.
    std::unique_ptr<TKESDatabase> Component() const;

    /// For a file that step `stepNo` did not finish with. Either it is clean and holds the stage before the step, or
    /// the one after it when only a flush was left, or it asks for a repair, which gives a sound file with the tables
    /// that the step did not change.
    void CheckInterrupted(std::size_t stepNo);

    test::TFakeClock Clock;
    test::TFaultyFileSystem Files;
    TKESEngine Engine;
    TTestDatabase Database{GetParam(), 512};
    /// One more than there are steps: stage n comes before step n.
    std::vector<TStage> Stages;

private:
    std::minstd_rand FSampler;
    int FVisitedCount = 0;
};

inline const auto BothKindsOfFile = testing::Values(TTestStorage::PlainFile, TTestStorage::SharedEncryptedFile);

}  // namespace kes
