/*
 * Drives the real audio engine through a loopback device and judges it by the RMS level of each
 * rendered output channel. heardAt creates a looping positional stream and places it and the
 * listener. It applies the 3D state, plays, discards 0.05 s and measures the next 0.2 s. The tests
 * cover: side-dependent panning, inverse-distance attenuation, plain playback, positions deferred
 * until apply3D, volume slides, restarts and loops, handle 0 and freed handles, stereo folding and
 * long streamed files. Two more suites open a four-channel loopback and the ordinary device, each
 * managing its own directory and shutdown.
 */
#include "Loopback.h"

namespace {

using EngineTest = LoopbackTest;

TEST_F(EngineTest, SideOfTheListenerDecidesTheLouderChannel) {
    struct Case {
        const char* label;
        float x, y, lx, ly;
        // Grid y is passed as z, the depth axis. Sources straight ahead or behind differ only in
        // depth and should pan to the centre.
        int side;  // +1 right louder, -1 left louder, 0 balanced
    } cases[] = {
        {"one cell right", 1, 0, 0, 0, +1},
        {"three cells right", 3, 0, 0, 0, +1},
        {"right and ahead", 2, 3, 0, 0, +1},
        {"right of a moved listener", 7, 5, 5, 5, +1},
        {"one cell left", -1, 0, 0, 0, -1},
        {"left of a moved listener", 4, 12, 6, 10, -1},
        {"straight ahead", 0, 4, 0, 0, 0},
        {"ahead of a moved listener", 5, 15, 5, 5, 0},
        {"straight behind", 0, -4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const loop::Levels l = heardAt(c.x, c.y, c.lx, c.ly);
        // A near-silent render would make the balance ratio meaningless, so audibility is required
        // first.
        ASSERT_GT(l.total(), 0.01) << c.label;
        // Balance runs from -1 (all left) to +1 (all right). Sides must pass ±0.2, and centred
        // sources must stay within 0.02.
        const double balance = (l.right - l.left) / (l.right + l.left);
        if (c.side > 0) EXPECT_GT(balance, 0.2) << c.label;
        if (c.side < 0) EXPECT_LT(balance, -0.2) << c.label;
        if (c.side == 0) EXPECT_NEAR(balance, 0.0, 0.02) << c.label;
    }
}

TEST_F(EngineTest, LevelFallsByTheInverseDistanceLawWithRollOffHalf) {
    audio::set3DFactors(1.0f, 0.5f, 0.0f);
    const double reference = heardAt(0, 1).total();
    struct Case {
        float distance;
    } cases[] = {{0}, {0.5f}, {2}, {3}, {5}, {9}, {21}, {29}};
    for (const auto& c : cases) {
        // Distances up to 1 are clamped and keep full level. Beyond that the gain is 1 / (1 + 0.5
        // × (d − 1)): d = 5 gives 1/3, and d = 29 gives 1/15. Dividing by the distance-1 reference
        // cancels the tone's own level. The tolerance is 3% of the expected value.
        const double expected = c.distance <= 1 ? 1.0 : 1.0 / (1.0 + 0.5 * (c.distance - 1.0));
        EXPECT_NEAR(heardAt(0, c.distance).total() / reference, expected, expected * 0.03) << c.distance;
    }
}

TEST_F(EngineTest, FarSoundIsQuieterThanNearOneOnTheSameSide) {
    const loop::Levels near = heardAt(2, 0);
    const loop::Levels far = heardAt(12, 0);
    // Both sources lie on the right. The farther one must be under half the level and still lean
    // right.
    EXPECT_LT(far.total(), near.total() * 0.5);
    EXPECT_GT(far.right, far.left);
}

TEST_F(EngineTest, PlainPlayIsCentredAtItsVolumeWherever3DSaysOtherwise) {
    const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_3D | audio::FLAG_LOOP);
    // h is created first and untouched by heardAt, which frees only its own stream.
    const double full = heardAt(0, 0).total();  // positional at the listener: no attenuation
    audio::setListenerPosition(0, 0, 0);
    audio::set3DPosition(h, 9, 0, 9);
    audio::apply3D();
    // Turning 3D off after a far position was applied must give a centred sound whose level is
    // proportional to the set volume.
    ASSERT_TRUE(audio::set3DMode(h, false));
    for (float volume : {1.0f, 0.5f, 0.25f}) {
        audio::setVolume(h, volume);
        audio::play(h);
        loop::render(0.05);
        const loop::Levels l = loop::render(0.2);
        EXPECT_NEAR(l.left, l.right, l.total() * 0.01) << volume;
        EXPECT_NEAR(l.total() / full, volume, 0.02) << volume;
    }
}

TEST_F(EngineTest, StreamWithout3DIgnoresPositionsAndRefuses3DMode) {
    // Without FLAG_3D the stream refuses 3D mode, and the position and apply3D change nothing.
    const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_LOOP);
    EXPECT_FALSE(audio::set3DMode(h, true));
    audio::set3DPosition(h, 5, 0, 0);
    audio::apply3D();
    audio::play(h);
    const loop::Levels l = loop::render(0.2);
    EXPECT_GT(l.total(), 0.1);
    EXPECT_NEAR(l.left, l.right, l.total() * 0.01);
}

TEST_F(EngineTest, PositionsWaitForApply3D) {
    const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_3D | audio::FLAG_LOOP);
    audio::set3DMode(h, true);
    audio::set3DPosition(h, 4, 0, 0);
    audio::apply3D();
    audio::play(h);
    loop::render(0.05);
    // Without apply3D the new position is not heard, so the sound stays on the right.
    audio::set3DPosition(h, -4, 0, 0);
    loop::render(0.05);
    loop::Levels l = loop::render(0.1);
    EXPECT_GT(l.right, l.left);
    audio::apply3D();
    loop::render(0.05);
    l = loop::render(0.1);
    EXPECT_GT(l.left, l.right);

    // The listener move is deferred too. Only after apply3D does the source at -4, now four cells
    // right of the listener, lean right.
    audio::setListenerPosition(-8, 0, 0);  // now the sound is to the listener's right
    loop::render(0.05);
    EXPECT_GT(loop::render(0.1).left, 0.0);
    audio::apply3D();
    loop::render(0.05);
    l = loop::render(0.1);
    EXPECT_GT(l.right, l.left);
}

TEST_F(EngineTest, SlideToZeroFadesOutAndKeepsPlaying) {
    const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_LOOP);
    audio::play(h);
    const double start = loop::render(0.1).total();
    // The slide starts after 0.1 s of full play and falls linearly. About 0.25 s into 500 ms, the
    // volume reads near 0.5.
    audio::slideVolume(h, 0.0f, 500);
    loop::render(0.24);
    EXPECT_NEAR(audio::getVolume(h), 0.5f, 0.03f);  // read mid-slide
    const double middle = loop::render(0.02).total();
    EXPECT_NEAR(middle / start, 0.5, 0.05);
    loop::render(0.25);
    EXPECT_LT(loop::render(0.1).total(), start * 0.01);
    // The slide ends at volume 0 but leaves the stream playing.
    EXPECT_EQ(audio::getVolume(h), 0.0f);
    EXPECT_TRUE(audio::isPlaying(h));

    audio::setVolume(h, 0.8f);  // a refresh makes it audible again
    loop::render(0.02);
    EXPECT_NEAR(loop::render(0.1).total() / start, 0.8, 0.03);
}

TEST_F(EngineTest, SlideUpFromSilenceAndSetVolumeCancelsASlide) {
    const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_LOOP);
    audio::setVolume(h, 0.0f);
    audio::play(h);
    // A linear slide from 0 to 0.6 over 1000 ms gives 0.3 at 500 ms.
    audio::slideVolume(h, 0.6f, 1000);
    loop::render(0.5);
    EXPECT_NEAR(audio::getVolume(h), 0.3f, 0.02f);
    // setVolume cancels the running slide, so a full second later the volume is still 1.
    audio::setVolume(h, 1.0f);
    loop::render(1.0);
    EXPECT_EQ(audio::getVolume(h), 1.0f);
    // A zero-length slide sets the volume at once.
    audio::slideVolume(h, 0.2f, 0);
    EXPECT_EQ(audio::getVolume(h), 0.2f);
}

TEST_F(EngineTest, PlayAgainCutsAndRestartsFromTheBeginning) {
    // 100 ms of tone, then 400 ms of silence.
    std::vector<float> blip = loop::sine(0.1, 1000);
    blip.resize(static_cast<size_t>(0.5 * loop::RATE), 0.0f);
    loop::writeWav("blip.wav", blip, 1);
    const audio::Handle h = audio::streamCreateFile("blip.wav", 0);
    audio::play(h);
    EXPECT_GT(loop::render(0.08).total(), 0.1);
    loop::render(0.04);
    // This window covers 0.12–0.27 s, inside the silent part, yet the one-shot still counts as
    // playing.
    EXPECT_LT(loop::render(0.15).total(), 0.001);  // into the silent part
    EXPECT_TRUE(audio::isPlaying(h));
    audio::play(h);
    EXPECT_GT(loop::render(0.08).total(), 0.1);  // the tone again: started over
    loop::render(0.5);
    EXPECT_FALSE(audio::isPlaying(h));  // a one-shot ends by itself
}

TEST_F(EngineTest, StopSilencesAndLoopFlagKeepsShortSoundsGoing) {
    loop::writeWav("short.wav", loop::sine(0.2), 1);
    const audio::Handle h = audio::streamCreateFile("short.wav", audio::FLAG_3D);
    // Looping can be switched on after creation without FLAG_LOOP. The 0.2 s sound is therefore
    // still going after 0.5 s.
    audio::setLoop(h, true);
    audio::play(h);
    loop::render(0.5);
    EXPECT_TRUE(audio::isPlaying(h));
    EXPECT_GT(loop::render(0.1).total(), 0.1);
    audio::stop(h);
    EXPECT_FALSE(audio::isPlaying(h));
    // stop takes effect on the very next render.
    EXPECT_LT(loop::render(0.1).total(), 0.001);
}

TEST_F(EngineTest, MissingOrBrokenFilesGiveHandleZeroAndCallsOnZeroDoNothing) {
    TempCwd::write("broken.wav", "RIFF this is not a sound");
    for (const char* path : {"missing.wav", "broken.wav", "Sounds/nowhere/x.wav", ""}) {
        // A missing file, a malformed file, a missing directory and an empty path all give handle
        // 0.
        EXPECT_EQ(audio::streamCreateFile(path, audio::FLAG_3D), 0u) << path;
    }
    // Every call on handle 0 must do nothing. getVolume gives 0 and isPlaying gives false.
    audio::play(0);
    audio::setVolume(0, 1.0f);
    audio::slideVolume(0, 0.0f, 100);
    audio::setLoop(0, true);
    EXPECT_FALSE(audio::set3DMode(0, true));
    audio::set3DPosition(0, 1, 0, 1);
    audio::apply3D();
    audio::stop(0);
    audio::streamFree(0);
    EXPECT_FALSE(audio::isPlaying(0));
    EXPECT_EQ(audio::getVolume(0), 0.0f);
    EXPECT_LT(loop::render(0.1).total(), 1e-6);
}

TEST_F(EngineTest, FreedHandlesAreDeadAndFreeingTwiceIsHarmless) {
    const audio::Handle a = audio::streamCreateFile("tone.wav", audio::FLAG_LOOP);
    audio::play(a);
    audio::streamFree(a);
    // A second free of the same handle is harmless.
    audio::streamFree(a);
    const audio::Handle b = audio::streamCreateFile("tone.wav", 0);
    EXPECT_NE(a, b);  // never handed out again
    audio::play(a);
    // Playing a freed handle has no effect and gives silence.
    EXPECT_FALSE(audio::isPlaying(a));
    EXPECT_LT(loop::render(0.1).total(), 1e-6);
}

TEST_F(EngineTest, StereoFilesAreFoldedToMonoWhenPositional) {
    // Left channel only.
    std::vector<float> left = loop::sine(1.0), stereo;
    for (float s : left) {
        stereo.push_back(s);
        stereo.push_back(0.0f);
    }
    loop::writeWav("stereo.wav", stereo, 2);

    const audio::Handle plain = audio::streamCreateFile("stereo.wav", audio::FLAG_LOOP);
    audio::play(plain);
    loop::Levels l = loop::render(0.2);
    EXPECT_GT(l.left, 0.1);
    EXPECT_LT(l.right, 0.001);  // plain stereo keeps its channels
    audio::streamFree(plain);

    const audio::Handle placed = audio::streamCreateFile("stereo.wav", audio::FLAG_LOOP | audio::FLAG_3D);
    audio::set3DMode(placed, true);
    audio::set3DPosition(placed, 3, 0, 0);
    audio::apply3D();
    audio::play(placed);
    loop::render(0.05);
    l = loop::render(0.2);
    // A positional stereo file is folded to mono, so the left-only tone is heard on the right,
    // where it is placed.
    EXPECT_GT(l.right, l.left);  // heard where it is placed, not where its channel was
}

TEST_F(EngineTest, LongFilesStreamAndLoopSeamlessly) {
    // 12 s: long enough to be read from disk while playing.
    loop::writeWav("music.wav", loop::sine(12.0, 220, 0.4), 1);
    const audio::Handle music = audio::streamCreateFile("music.wav", audio::FLAG_LOOP);
    ASSERT_NE(music, 0u);
    audio::play(music);
    double quietest = 1.0;
    // 150 windows of 0.1 s cover 15 s, crossing the 12 s loop point once. Each window must stay
    // above 0.2.
    for (int i = 0; i < 150; ++i) quietest = std::min(quietest, loop::render(0.1).total());
    EXPECT_TRUE(audio::isPlaying(music));
    EXPECT_GT(quietest, 0.2);  // never a gap, through the loop point too

    const audio::Handle once = audio::streamCreateFile("music.wav", 0);
    audio::stop(music);
    audio::play(once);
    loop::render(6.0);
    EXPECT_TRUE(audio::isPlaying(once));
    // The restart comes at 6 s. After 11 s more, 17 s since the first play, it is still going, so
    // the position really went back to 0.
    audio::play(once);  // restart of a streamed sound
    loop::render(11.0);
    EXPECT_TRUE(audio::isPlaying(once));
    loop::render(1.5);
    // 12.5 s after the restart, the 12 s non-looping stream has ended.
    EXPECT_FALSE(audio::isPlaying(once));
    EXPECT_LT(loop::render(0.1).total(), 1e-6);
}

TEST_F(EngineTest, StreamedMusicSlidesLikeAnyOtherStream) {
    loop::writeWav("music.wav", loop::sine(12.0, 220, 0.4), 1);
    const audio::Handle music = audio::streamCreateFile("music.wav", audio::FLAG_LOOP);
    audio::setVolume(music, 0.0f);
    audio::play(music);
    audio::slideVolume(music, 1.0f, 1000);
    const double early = loop::render(0.1).total();
    loop::render(1.0);
    const double late = loop::render(0.1).total();
    // The first 0.1 s of the slide must be under a fifth of the level after it completes.
    EXPECT_LT(early, late * 0.2);
    EXPECT_EQ(audio::getVolume(music), 1.0f);
}

}  // namespace

namespace {

// Four speakers tell ahead from behind: grid +y must be in front of the listener.
TEST(EngineQuadTest, GridAheadIsInFrontAndGridRightIsOnTheRight) {
    TempCwd dir;
    // A four-channel loopback: each frame interleaves front-left, front-right, back-left and
    // back-right.
    ASSERT_TRUE(audio::initLoopback(4));
    loop::writeWav("tone.wav", loop::sine(1.0), 1);
    struct Case {
        const char* label;
        float x, y;
        bool front, right;
    } cases[] = {
        {"ahead right", 3, 4, true, true},
        {"ahead left", -3, 4, true, false},
        {"behind right", 3, -4, false, true},
        {"behind left", -3, -4, false, false},
    };
    // The listener sits at (10, 10), so each case places its source at an offset of 3 sideways and
    // 4 in depth.
    audio::setListenerPosition(10, 0, 10);
    for (const auto& c : cases) {
        const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_3D | audio::FLAG_LOOP);
        audio::set3DMode(h, true);
        audio::set3DPosition(h, 10 + c.x, 0, 10 + c.y);
        audio::apply3D();
        audio::play(h);
        std::vector<float> out(static_cast<size_t>(0.2 * loop::RATE) * 4);
        audio::renderLoopback(out.data(), out.size() / 4);
        double e[4] = {0, 0, 0, 0};  // FL FR BL BR
        // Sample i belongs to speaker i % 4, so energies are summed per speaker.
        for (size_t i = 0; i < out.size(); ++i) e[i % 4] += out[i] * out[i];
        // Front and back, and left and right, are each compared as pairs of summed speaker
        // energies.
        const double front = e[0] + e[1], back = e[2] + e[3], left = e[0] + e[2], right = e[1] + e[3];
        EXPECT_EQ(front > back, c.front) << c.label;
        EXPECT_EQ(right > left, c.right) << c.label;
        audio::streamFree(h);
    }
    audio::shutdown();
}

}  // namespace

namespace {

// The ordinary device path (OpenAL Soft's null output here): opens, plays, closes, opens again.
TEST(EngineDeviceTest, OpensPlaysAndReopens) {
    TempCwd dir;
    loop::writeWav("tone.wav", loop::sine(0.5), 1);
    // The second round checks that the device opens and plays again after shutdown.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(audio::init()) << round;
        const audio::Handle h = audio::streamCreateFile("tone.wav", audio::FLAG_3D);
        ASSERT_NE(h, 0u);
        // A slide started before play must not keep the stream from playing.
        audio::slideVolume(h, 0.0f, 50);
        audio::play(h);
        EXPECT_TRUE(audio::isPlaying(h));
        audio::shutdown();
        // After shutdown the old handle reports not playing, and no file opens until the next
        // init.
        EXPECT_FALSE(audio::isPlaying(h));
        EXPECT_EQ(audio::streamCreateFile("tone.wav", 0), 0u);  // closed: nothing opens
    }
}

}  // namespace
