#pragma once

#include <cassert>
#include <new>
#include <set>

#include "engine/foundation/session.hpp"

namespace kes {

/// What a page store knows of its file's soundness: whether it was found marked, whether it takes changes, and who has
/// left it half written.
///
/// The rule, which CheckRule asserts:
/// - A file that was found marked when it was opened, or has been taken for marked since, or is of a format too old to
///   use, needs repair.
/// - Only a file that was found or taken for marked refuses changes, and it does while it is not being repaired.
/// - A writer of another process is known to have died only in a file that was written when it was opened: in a marked
///   one nothing can be told from the mark.
/// Each of the states, once it holds, holds until the file is closed, but for the refusal, which the repair lifts and
/// puts back, and for a session left half written, which goes with the session. The free-space maps know themselves
/// when a failed write has left them half written, which stops every session as a dead writer does.
class TKESFileSoundness {
public:
    /// `wasWrittenAtOpen`: the header said that the last commit was written whole.
    TKESFileSoundness(bool wasWrittenAtOpen, bool isOldFormat)
        : FRepairNeeded(!wasWrittenAtOpen || isOldFormat),
          FWasWrittenAtOpen(wasWrittenAtOpen),
          FRefusesChanges(!wasWrittenAtOpen) {}

    /// The file was found with an interrupted commit, or is of an old format.
    bool RepairNeeded() const { return FRepairNeeded; }
    /// When the file was opened its last commit was written whole, and the file has not been taken for marked since.
    bool WasWrittenAtOpen() const { return FWasWrittenAtOpen; }
    /// The file was marked when it was opened, and is not being repaired.
    bool RefusesChanges() const { return FRefusesChanges; }
    /// A writer of another process has left the file half written since it was opened.
    bool WriterDied() const { return FWriterDied; }
    /// Whether what the session would see may be half written. The system session works for whichever session needs
    /// it, so what it leaves half written stops them all.
    bool IsLeftHalfWritten(TSessionID sessionID) const {
        return FWriterDied || FAllLeftHalfWritten || FSessionsLeftHalfWritten.contains(sessionID) ||
               FSessionsLeftHalfWritten.contains(SystemSessionID);
    }
    /// Whether any session may be stopped, as far as the file's soundness goes.
    bool StopsAnySession() const { return FWriterDied || FAllLeftHalfWritten || !FSessionsLeftHalfWritten.empty(); }

    /// From now on the file is taken as if it had been found marked, and it is not being repaired.
    void TakeAsMarked() {
        FRepairNeeded = true;
        FWasWrittenAtOpen = false;
        FRefusesChanges = true;
    }
    /// A file that was found marked takes changes only while it is being repaired.
    void SetRepairing(bool repairing) { FRefusesChanges = !FWasWrittenAtOpen && !repairing; }
    // REQUIRES: WasWrittenAtOpen().
    void NoteWriterDied() {
        assert(FWasWrittenAtOpen);
        FWriterDied = true;
    }
    /// Without the memory to name the session, all of them are stopped, as the mark in the file stops everybody's next
    /// commit.
    void LeaveHalfWritten(TSessionID sessionID) noexcept {
        try {
            FSessionsLeftHalfWritten.insert(sessionID);
        } catch (const std::bad_alloc&) {
            FAllLeftHalfWritten = true;
        }
    }
    /// The session is gone, and its id may be given to another.
    void ForgetSession(TSessionID sessionID) { FSessionsLeftHalfWritten.erase(sessionID); }

    /// Asserts the rule above in the sanitize build.
    void CheckRule() const {
        assert(FWasWrittenAtOpen || FRepairNeeded);
        assert(!FRefusesChanges || !FWasWrittenAtOpen);
        assert(!FWriterDied || FWasWrittenAtOpen);
    }

private:
    bool FRepairNeeded;
    bool FWasWrittenAtOpen;
    bool FRefusesChanges;
    bool FWriterDied = false;
    std::set<TSessionID> FSessionsLeftHalfWritten;
    /// A session was left half written when there was no memory to name it.
    bool FAllLeftHalfWritten = false;
};

}  // namespace kes
