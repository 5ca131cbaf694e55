/// @file
/// Sound: effects, one music track and generated samples, mixed by the engine into the one
/// output that the driver plays (engine::sdl through SDL's audio, engine::win32 through
/// WASAPI or waveOut, engine::scripted into memory that a test reads back: scripted_audio.h).
///
///   audioOpen();                                     // the device's own rate
///   const SoundLoad bounce = loadSoundFile("bounce.wav");
///   const MusicLoad tune = loadMusicFile("tune.ogg");
///   audioPlayMusic(tune.music, {.loopStart = 44100});
///   AudioVoice voice = audioPlay(bounce.sound, {.volume = 0.5f, .pan = -0.3f});
///
/// No sound device is no error: audioOpen returns false, every call below does nothing (a
/// play returns a voice that is not playing) and nothing is written to standard error. A
/// device that goes away while the game runs leaves it running silently (audioOn() false,
/// sounds go on in time as if heard), and sound comes back when the device does, where the
/// platform tells. A game that never calls audioOpen opens no device and starts no thread.
///
/// Thread and lock rule: every audio* call from the engine's thread, with or without
/// gfxLock held; each takes the mixer's own lock for a few microseconds, never the frame's.
/// The output's own thread only mixes and never calls game code. Loading touches no engine
/// state and runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

/// ---- Output ----

/// Output rates audioOpen accepts: from telephone quality to the highest rate of common
/// audio hardware. Sound files share the upper bound; above it a header is damage.
inline constexpr int32_t kMinAudioRate = 8000;
/// The highest rate.
inline constexpr int32_t kMaxAudioRate = 384000;

/// Frames the output asks the mixer for at a time, by default, and the range a game may ask
/// for. 512 (10.7 ms at 48 kHz) plays without a dropout on a machine busy with other work, a
/// sound heard about 24 ms after its call through PulseAudio; 256 halves the wait where the
/// machine is not that busy (docs/performance.md has the figures).
inline constexpr int32_t kDefaultAudioBlockFrames = 512;
/// The fewest frames of a block.
inline constexpr int32_t kMinAudioBlockFrames = 64;
/// The most frames of a block.
inline constexpr int32_t kMaxAudioBlockFrames = 8192;

/// Opens the output at rate frames a second (0: the device's own rate; otherwise a value
/// from kMinAudioRate to kMaxAudioRate, which the platform converts if it must), stereo,
/// pulling blockFrames at a time (0: kDefaultAudioBlockFrames; WASAPI takes two blocks as its
/// buffer and signals at the system's own period). True when sound is on. Opening again while open
/// changes nothing and says whether it is on.
bool audioOpen(int32_t rate = 0, int32_t blockFrames = 0);

/// Stops every sound and closes the output. Handles from before go stale.
void audioClose();

/// Whether sound is heard now: open, and the device there.
bool audioOn();

/// The rate the game's sounds are mixed at (frames a second); 0 while closed or with no
/// device.
int32_t audioRate();

/// Loudness of everything, 0 silent to 1 as mixed (up to kMaxVolume). Starts at 1 and keeps
/// its value across opens.
void audioSetMasterVolume(float volume);
/// The master volume now.
float audioMasterVolume();

/// Highest volume a sound, the music or the master can be given (+24 dB): past it every
/// sound clips anyway. Volumes are clamped to 0 ... kMaxVolume.
inline constexpr float kMaxVolume = 16.0f;

/// ---- Sounds ----

/// How a load went, as for images.
enum class AudioError : int32_t {
  None = 0,         ///< loaded
  NotFound = 1,     ///< the file could not be opened or read
  Unsupported = 2,  ///< not a WAV or Ogg Vorbis file, or a kind of one that is not read
  Corrupt = 3,      ///< a WAV or Ogg Vorbis file whose data is damaged or cut short
  TooLarge = 4,     ///< longer than the limit, or more than memory allows
};

/// Most samples a sound decodes to by default (64 Mi, 256 MiB of floats: 11 minutes of
/// stereo at 48 kHz): a small damaged or hostile file can claim hours, and the samples
/// would be allocated before they are read. Music streams and has no such limit.
inline constexpr int64_t kMaxSoundSamples = int64_t{1} << 26;

/// Channels a sound or music file may have: mono or stereo.
inline constexpr int32_t kMaxSoundChannels = 2;

/// A decoded sound: frames x channels float samples from -1 to 1, interleaved (left, right
/// for stereo), at rate frames a second. Copies share the samples, which never change, so
/// copying is cheap and a voice keeps playing a sound whose copies are gone. An empty sound
/// has no samples and plays nothing.
struct Sound {
  int32_t rate = 0;                        ///< frames a second
  int32_t channels = 0;                    ///< 1 or 2
  int64_t frames = 0;                      ///< length
  std::shared_ptr<const float[]> samples;  ///< frames x channels, interleaved

  /// No samples: plays nothing.
  bool empty() const { return frames == 0 || samples == nullptr; }
  /// Length in seconds.
  double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

/// What loadSoundFile and loadSoundMemory give.
struct SoundLoad {
  Sound sound;                          ///< empty unless error is None
  AudioError error = AudioError::None;  ///< how the load went
  std::string message;                  ///< empty on success, else one line saying what went wrong
  /// Loaded.
  bool ok() const { return error == AudioError::None; }
};

/// Loads a WAV (PCM 8, 16, 24 or 32-bit, float 32-bit; mono or stereo) or Ogg Vorbis file,
/// told apart by their contents, and decodes it whole. A sound of more than maxSamples
/// samples is TooLarge before any of it is decoded.
SoundLoad loadSoundFile(const std::string& path, int64_t maxSamples = kMaxSoundSamples);
/// The same from bytes in memory; reads nothing beyond size bytes.
SoundLoad loadSoundMemory(const void* data, std::size_t size,
                          int64_t maxSamples = kMaxSoundSamples);

/// A sound made of samples the game computed: frames x channels interleaved floats at rate.
/// Empty for channels other than 1 or 2, a rate outside kMinAudioRate ... kMaxAudioRate, or
/// more than kMaxSoundSamples samples.
Sound soundFromSamples(const float* samples, int64_t frames, int32_t channels, int32_t rate);

/// ---- Voices ----

/// Voices that play at once: when all are busy a new sound takes the voice of the oldest
/// sound that does not loop; when every one loops the new sound is not played.
inline constexpr int32_t kMaxVoices = 32;

/// A playing sound. It goes stale when its sound ends or is stopped: a stale voice does
/// nothing, and never reaches the sound that plays in its place. The default is stale.
struct AudioVoice {
  uint32_t id = 0;  ///< its voice and that voice's generation; 0 for none
  /// The same voice.
  bool operator==(const AudioVoice&) const = default;
};

/// How audioPlay plays a sound.
struct PlayOptions {
  float volume = 1.0f;  ///< 0 ... kMaxVolume
  /// -1 left ... 0 centre ... 1 right: the far side's loudness falls to 0 at the end, the
  /// near side stays as it is. A mono sound plays on both sides at centre.
  float pan = 0.0f;
  bool loop = false;  ///< from the end back to the start until stopped
};

/// Plays sound from its start, resampled to the output's rate; the same sound may play on
/// any number of voices at once. A stale voice when closed, with no device, for an empty
/// sound, or when every voice loops.
AudioVoice audioPlay(const Sound& sound, const PlayOptions& options = {});

/// Stops the voice (nothing when stale).
void audioStop(AudioVoice voice);
void audioStopAll();  ///< every voice; music and the queue play on
/// The voice's volume from now on, 0 ... kMaxVolume.
void audioSetVolume(AudioVoice voice, float volume);
/// The voice's pan from now on, -1 ... 1.
void audioSetPan(AudioVoice voice, float pan);
/// Whether the voice still plays its sound (false once stale).
bool audioPlaying(AudioVoice voice);

/// ---- Music ----

/// A music track: the file's bytes, decoded while it plays (Ogg Vorbis or WAV). Copies share
/// the bytes. Empty when its load failed.
struct Music {
  int32_t rate = 0;                  ///< frames a second
  int32_t channels = 0;              ///< 1 or 2
  int64_t frames = 0;                ///< length
  std::shared_ptr<const void> data;  ///< the file's bytes as read (shared, never changed)

  /// Nothing to play.
  bool empty() const { return data == nullptr; }
  /// Length in seconds.
  double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

/// What loadMusicFile and loadMusicMemory give.
struct MusicLoad {
  Music music;                          ///< empty unless error is None
  AudioError error = AudioError::None;  ///< how the load went
  std::string message;                  ///< empty on success, else one line saying what went wrong
  /// Loaded.
  bool ok() const { return error == AudioError::None; }
};

/// Most bytes a music file may have (1 GiB): the whole file stays in memory while it plays.
inline constexpr std::size_t kMaxMusicBytes = std::size_t{1} << 30;

/// Reads a WAV or Ogg Vorbis file for streaming; its header is checked now, its samples are
/// decoded as they play.
MusicLoad loadMusicFile(const std::string& path);
/// The same from bytes in memory, which it copies.
MusicLoad loadMusicMemory(const void* data, std::size_t size);

/// How audioPlayMusic plays music.
struct MusicOptions {
  float volume = 1.0f;  ///< 0 ... kMaxVolume
  bool loop = true;     ///< from the end to the loop point until stopped
  /// Where playing goes on after the end, in frames of the music's own rate from its
  /// start (0: the start). A point past the end loops to the start.
  int64_t loopStart = 0;
};

/// Plays music from its start in place of any music playing. Nothing when closed or with
/// no device.
void audioPlayMusic(const Music& music, const MusicOptions& options = {});
/// Stops the music.
void audioStopMusic();
/// The music's volume from now on, 0 ... kMaxVolume.
void audioSetMusicVolume(float volume);
/// Whether music plays (false once it ended without a loop, or was stopped).
bool audioMusicPlaying();

/// ---- Generated samples ----

/// Frames the queue holds (1.4 s at 48 kHz): enough for several slow frames of a game that
/// tops it up every pass; more would only delay what it hears.
inline constexpr int32_t kMaxQueuedFrames = 65536;

/// Appends frames x channels interleaved samples at rate to the queue that the output plays
/// after whatever the queue holds, resampled to the output's rate; a change of rate or
/// channels drops what waits in the old form. Returns the frames taken: fewer
/// when the queue fills (none when closed, with no device, or for bad channels or rate). A
/// queue that runs dry plays silence until more comes.
int32_t audioQueueSamples(const float* samples, int32_t frames, int32_t channels, int32_t rate);
/// Frames waiting in the queue, counted in the rate they were given at.
int32_t audioQueuedFrames();
/// Drops what waits in the queue.
void audioClearQueue();
