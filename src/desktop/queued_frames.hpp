// Mesa's software renderer (llvmpipe) hands what it draws to its drawing threads as queued
// frames, each a record of the passes it holds and of every texture and buffer they name. A
// record lets go of those only when it is taken up again for a later pass, and the lowest
// free one is taken first: a record filled while many passes were queued at once (a scene's
// first frames, a heavy frame) may wait for the next such burst, and a picture deleted in the
// meantime stays in memory, however long, the next one made coming on top of it. Queuing a
// run of tiny passes faster than the drawing threads finish them takes the records up again,
// so what was deleted is given back at once. Needs a current GL context.
#pragma once

namespace railsite::desktop {

class QueuedFrames {
public:
    /// `softwareRenderer`: whether the driver draws on the CPU; on any other, nothing is done.
    explicit QueuedFrames(bool softwareRenderer) : software_(softwareRenderer) {}
    ~QueuedFrames();
    QueuedFrames(const QueuedFrames&) = delete;
    QueuedFrames& operator=(const QueuedFrames&) = delete;

    /// After deleting storage: lets the driver give it back now (two one-pixel targets, made
    /// the first time, are cleared in turn; about half a millisecond on llvmpipe).
    void letGoOfDeleted();

    /// The tiny passes queued by each letGoOfDeleted().
    static constexpr int kPasses = 24;

private:
    bool software_;
    unsigned fbo_[2]{}, texture_[2]{};
};

}  // namespace railsite::desktop
