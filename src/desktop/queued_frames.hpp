// Mesa's software renderer (llvmpipe) hands what it draws to its drawing threads pass by pass
// (each change of target ends one), each pass in a record of what it names: the textures and
// buffers it draws into and reads. A record lets go of those only when it is taken up again
// for a later pass, and the lowest free one is taken first: a record filled while many passes
// were queued at once (a scene's first frames, a heavy frame, a busy machine) may wait for the
// next such burst, and a picture deleted in the meantime stays in memory, however long, the
// next one made coming on top of it. Queuing a run of tiny passes faster than the drawing
// threads finish them takes the records up again, so what was deleted is given back at once
// (most of the times: how many passes are queued at once depends on the machine). Needs a
// current GL context.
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
    /// the first time, are cleared in turn; a fraction of a millisecond on llvmpipe).
    void letGoOfDeleted();

    /// The tiny passes queued by each letGoOfDeleted(). Each record the driver makes for
    /// passes queued at once stays with it (about 120 kB each): two dozen passes made as many
    /// as 2.8 MB of them on a fresh context, a dozen 1.4 MB, while the game's own frames
    /// already queue several at once.
    static constexpr int kPasses = 12;

private:
    bool software_;
    unsigned fbo_[2]{}, texture_[2]{};
};

}  // namespace railsite::desktop
