// Sound synthesis at 11025 Hz: four music loops composed to whole mixer blocks (title, match,
// results and the end-scoring jingle), the stone's sliding loop, collision, brush strokes,
// gauge sweeps, clicks, panel sounds and the logo chime. Every sound peaks at or below 6400 so
// that five channels summed without saturation cannot wrap.
#include <cmath>

#include "assets.h"

namespace assetgen {

namespace {

// Rates and times are turned into sample counts with kRate, and music lengths are whole multiples
// of kBlock. One block of 1100 samples lasts about 0.1 s at this rate.
constexpr float kRate = 11025.0f;
constexpr float kPi = 3.14159265358979f;
constexpr int kBlock = 1100;

using Buffer = std::vector<float>;

// Equal temperament anchored at note 69 = 440 Hz, doubling every 12 notes, so note 81 gives 880
// Hz.
float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Deterministic white noise in -1..1.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    // Each call advances a linear congruential generator, relying on unsigned wrap-around, then
    // reads the state as signed and scales it by 2^31. The same seed gives the same sequence, so a
    // rendered sound is repeatable from run to run.
    float Next() {
        s = s * 1664525u + 1013904223u;
        return (float)((int32_t)s) / 2147483648.0f;
    }
};

// Adds src into dst at offset; with wrap, what runs past the end continues at the start (for
// seamless loops).
void AddAt(Buffer& dst, const Buffer& src, int offset, float gain, bool wrap) {
    int n = (int)dst.size();
    for (size_t i = 0; i < src.size(); ++i) {
        int j = offset + (int)i;
        // The second modulo keeps a negative index in range: with n = 10, j = 12 lands on 2 and j
        // = -3 on 7. A source longer than dst wraps more than once. A wrapped dst must not be
        // empty, since n is the divisor.
        if (wrap) j = ((j % n) + n) % n;
        // Without wrap, samples outside dst are dropped and dst never grows, so callers put the
        // longest part in dst first. Concat is the variant that extends its target.
        if (j >= 0 && j < n) dst[j] += src[i] * gain;
    }
}

// Envelope: attack, then exponential decay toward sustain, release at the end.
float Env(float t, float dur, float attack, float decay, float sustain, float release) {
    // An attack of 0 never reaches the division, because t is not below it.
    float a = t < attack ? t / attack : 1.0f;
    float d = sustain + (1 - sustain) * std::exp(-(t - attack) / std::max(decay, 1e-4f));
    // During the attack the exponent above would be positive and push d over 1, so d is held at 1
    // until the decay begins.
    if (t < attack) d = 1.0f;
    // The release is measured back from the end: with dur 0.3 and release 0.08, t = 0.26 gives
    // about 0.5. It scales whatever level the decay has reached, so the tone ends near zero
    // without a click.
    float r = t > dur - release ? std::max(0.0f, (dur - t) / release) : 1.0f;
    return a * d * r;
}

// A band-limited tone from harmonic amplitudes, with optional delayed vibrato.
Buffer Tone(float hz, float dur, const std::vector<float>& harmonics, float attack, float decay, float sustain,
            float release, float vibrato = 0.0f) {
    int n = (int)(dur * kRate);
    Buffer b(n);
    // Phase is counted in cycles and accumulated per sample, because vibrato changes the frequency
    // as the tone runs; computing it from hz * t would make the pitch jump.
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        // Vibrato is a fraction of the frequency at 5.5 Hz, fading in over the first third of a
        // second so that short notes stay steady.
        float vib = vibrato > 0 ? 1.0f + vibrato * std::min(1.0f, t * 3) * std::sin(2 * kPi * 5.5f * t) : 1.0f;
        phase += hz * vib / kRate;
        // Dropping whole cycles keeps float precision on long tones. It is inaudible because the
        // harmonics are whole multiples of the phase.
        phase -= std::floor(phase);
        float v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h) {
            float f = hz * (h + 1);
            // Harmonics rise in order, so the first one at or above about 4961 Hz ends the loop,
            // below the 5512 Hz limit where they would alias. For hz = 1000 the fourth harmonic is
            // kept and the fifth, at 5000 Hz, is dropped.
            if (f >= kRate * 0.45f) break;
            v += harmonics[h] * std::sin(2 * kPi * phase * (h + 1));
        }
        b[i] = v * Env(t, dur, attack, decay, sustain, release);
    }
    return b;
}

// An FM bell or electric piano: modulator at ratio, index decaying with time.
Buffer Bell(float hz, float dur, float ratio, float index, float decay) {
    int n = (int)(dur * kRate);
    Buffer b(n);
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float e = std::exp(-t / decay);
        // The modulation depth falls with the same envelope as the loudness, so the note starts
        // bright and settles toward a plain sine.
        float mod = index * e * std::sin(2 * kPi * hz * ratio * t);
        // A 2.5 ms fade-in and a 25 ms fade-out surround the decay; the latter is needed because
        // the exponential has not reached zero when the buffer ends.
        float a = std::min(1.0f, t * 400) * e * std::min(1.0f, (dur - t) * 40);
        b[i] = a * std::sin(2 * kPi * hz * t + mod);
    }
    return b;
}

// A plucked string (Karplus-Strong).
Buffer Pluck(float hz, float dur, float damping, uint32_t seed) {
    int n = (int)(dur * kRate);
    // The delay line holds a whole number of samples, so pitch is rounded: 440 Hz gives 25
    // samples, which sounds at 441 Hz. The minimum of 2 keeps the two averaged samples distinct.
    int period = std::max(2, (int)std::lround(kRate / hz));
    Buffer ring(period);
    Noise noise(seed);
    // The string starts as one period of noise; the averaging below then removes its high
    // frequencies first, as in a real pluck.
    for (float& v : ring) v = noise.Next();
    Buffer b(n);
    for (int i = 0; i < n; ++i) {
        int k = i % period;
        // The neighbour still holds the previous round's value, except at the last slot, where it
        // wraps to slot 0, already updated in this round.
        float next = ring[(k + 1) % period];
        float out = ring[k];
        // Averaging is the low-pass, and damping below 1 makes the whole string die away; at 1 or
        // more the low partials would hardly fade or would grow.
        ring[k] = (out + next) * 0.5f * damping;
        b[i] = out * std::min(1.0f, (dur - i / kRate) * 30);
    }
    return b;
}

// The pitch drops from 135 Hz toward 45 Hz while the level decays, which gives the thump. Phase is
// accumulated because the frequency changes with every sample.
Buffer Kick(float level) {
    int n = (int)(0.25f * kRate);
    Buffer b(n);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float hz = 45 + 90 * std::exp(-t * 30);
        phase += hz / kRate;
        b[i] = level * std::sin(2 * kPi * phase) * std::exp(-t * 14);
    }
    return b;
}

// Noise through a two-pole band-pass at centre hz, enveloped by decay.
Buffer NoiseHit(float dur, float hz, float q, float decay, float attack, uint32_t seed) {
    int n = (int)(dur * kRate);
    Buffer b(n);
    Noise noise(seed);
    // A larger q narrows the band. The centre must stay below half the sample rate, about 5512 Hz,
    // or alpha turns negative and the filter becomes unstable.
    float w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q);
    float b0 = alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / kRate;
        float x = noise.Next();
        float y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0;
        // The older history must be shifted before the newer is overwritten, or both taps would
        // hold the same sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        // An attack of 0 starts at full level; otherwise the ramp multiplies a decay that is
        // already running from t = 0.
        float env = (attack > 0 && t < attack ? t / attack : 1.0f) * std::exp(-t / decay);
        b[i] = y * env;
    }
    return b;
}

// The 0.22 s noise is the base because the 0.12 s body tone must fit inside it. The seed is fixed,
// so every snare hit has the same waveform.
Buffer Snare(float level) {
    Buffer b = NoiseHit(0.22f, 2200, 0.7f, 0.06f, 0, 77);
    Buffer tone = Tone(190, 0.12f, {1.0f}, 0.001f, 0.04f, 0.0f, 0.02f);
    AddAt(b, tone, 0, 0.6f, false);
    for (float& v : b) v *= level;
    return b;
}

// The caller supplies the seed so that successive hats differ slightly instead of repeating one
// waveform.
Buffer Hat(float level, uint32_t seed) {
    Buffer b = NoiseHit(0.06f, 4200, 1.2f, 0.015f, 0, seed);
    for (float& v : b) v *= level;
    return b;
}

// Scales the loudest sample to exactly peak, so gains used while mixing set only the balance
// between parts, not the final level. With blocks set, the result is cut or zero-padded to that
// many mixer blocks; with 0 it keeps the buffer's own length.
std::vector<int16_t> ToSamples(const Buffer& b, float peak, size_t blocks = 0) {
    // The small floor avoids dividing by zero for a silent or empty buffer, which then stays
    // silent.
    float max = 1e-6f;
    for (float v : b) max = std::max(max, std::fabs(v));
    float g = peak / max;
    size_t n = blocks ? blocks * kBlock : b.size();
    std::vector<int16_t> s(n, 0);
    for (size_t i = 0; i < n && i < b.size(); ++i) s[i] = (int16_t)std::lround(b[i] * g);
    return s;
}

// ---- Music ----------------------------------------------------------------------------------

struct Note {
    float step;  // in eighths from the loop start
    float len;   // in eighths
    int midi;
};

// Tempo is not stored: it follows from blocks and eighths. The eighths should divide evenly by the
// number of chords, since the bar length comes from that division.
struct Song {
    int blocks;          // loop length in mixer blocks
    int eighths;         // loop length in eighth notes
    std::vector<Note> lead, bass;
    std::vector<std::vector<int>> chords;  // one chord per bar (midi notes)
    int beatsPerBar = 4;
};

enum class Lead { Square, Bell, Brass };

// Mixes lead, bass, chords and optional drums into one buffer of exactly song.blocks blocks. Every
// part is added with wrap, so note tails that pass the end ring on at the start and the loop has
// no seam.
Buffer RenderSong(const Song& song, Lead leadKind, bool drums, bool swingHats, float leadGain, uint32_t seed) {
    int n = song.blocks * kBlock;
    Buffer out(n, 0.0f);
    // Kept as a float so rounding does not build up over the loop; each position is truncated
    // separately. For 80 blocks and 32 eighths it is 88000 / 32 = 2750 samples, about 0.25 s.
    float eighth = (float)n / song.eighths;  // samples per eighth note
    float eighthSec = eighth / kRate;
    for (const Note& note : song.lead) {
        // The note sounds for 92% of its written length, which separates repeated notes. The tone
        // cases below then add exactly their release time, so the fade begins at dur.
        float dur = note.len * eighthSec * 0.92f;
        Buffer t;
        switch (leadKind) {
            case Lead::Square:
                t = Tone(MidiHz(note.midi), dur + 0.08f, {1.0f, 0.12f, 0.33f, 0.06f, 0.2f, 0.03f, 0.12f}, 0.006f, 0.12f,
                         0.6f, 0.08f, 0.006f);
                break;
            case Lead::Bell:
                // The bell has no sustain stage, so it gets an extra half second to ring over the
                // following notes.
                t = Bell(MidiHz(note.midi), dur + 0.5f, 3.5f, 1.6f, 0.35f);
                break;
            case Lead::Brass:
                t = Tone(MidiHz(note.midi), dur + 0.06f, {1.0f, 0.7f, 0.5f, 0.35f, 0.22f, 0.14f, 0.08f}, 0.03f, 0.2f, 0.7f,
                         0.06f, 0.005f);
                break;
        }
        AddAt(out, t, (int)(note.step * eighth), leadGain, true);
    }
    for (const Note& note : song.bass) {
        float dur = note.len * eighthSec * 0.9f;
        Buffer t = Tone(MidiHz(note.midi), dur + 0.05f, {1.0f, 0.45f, 0.2f, 0.1f}, 0.005f, 0.15f, 0.55f, 0.05f);
        AddAt(out, t, (int)(note.step * eighth), 0.55f, true);
    }
    // Chords: a soft plucked arpeggio on the eighths.
    int bars = (int)song.chords.size();
    // With 32 eighths and four chords a bar is 8 eighths; the jingle's 16 and two chords give 8 as
    // well. The max guards against a song without chords.
    int eighthsPerBar = song.eighths / std::max(1, bars);
    for (int bar = 0; bar < bars; ++bar) {
        const std::vector<int>& chord = song.chords[bar];
        for (int e = 0; e < eighthsPerBar; ++e) {
            static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            // The pattern uses indices 0 to 2, so in a four-note chord the top note is heard only
            // in the pad. The modulo folds the pattern for smaller chords, but a chord must not be
            // empty.
            int midi = chord[order[e % 8] % chord.size()];
            // Each pluck gets its own seed (bar * 31 + e with e up to 7 does not repeat), and its
            // 2.2 eighths overlap the next ones.
            Buffer p = Pluck(MidiHz(midi), eighthSec * 2.2f, 0.994f, seed + bar * 31 + e);
            AddAt(out, p, (int)((bar * eighthsPerBar + e) * eighth), 0.16f, true);
        }
        // A pad chord under the bar.
        for (int m : chord) {
            // The pad sits an octave below the arpeggio and lasts one whole bar, fading in its
            // last 0.2 s before the next chord swells in.
            Buffer pad = Tone(MidiHz(m - 12), eighthsPerBar * eighthSec, {1.0f, 0.3f, 0.1f}, 0.15f, 0.6f, 0.7f, 0.2f);
            AddAt(out, pad, (int)(bar * eighthsPerBar * eighth), 0.07f, true);
        }
    }
    if (drums) {
        // A beat is two eighths, so 32 eighths give 16 beats: kick on even ones, snare on odd
        // ones.
        int beats = song.eighths / 2;
        for (int b = 0; b < beats; ++b) {
            int pos = (int)(b * 2 * eighth);
            if (b % 2 == 0) AddAt(out, Kick(1.0f), pos, 0.55f, true);
            else AddAt(out, Snare(1.0f), pos, 0.22f, true);
            AddAt(out, Hat(1.0f, 300 + b), pos, 0.10f, true);
            // The off-beat hat falls halfway through the beat, or about two thirds through with
            // swing: in beat 0 that is sample 2750 or 3657 when an eighth is 2750 samples.
            int off = (int)((2 * b + (swingHats ? 1.33f : 1.0f)) * eighth);
            AddAt(out, Hat(1.0f, 700 + b), off, 0.07f, true);
        }
    }
    return out;
}

Song TitleSong() {
    Song s;
    s.blocks = 80;  // 88000 samples, 7.98 s: 16 beats at about 120 beats a minute
    s.eighths = 32;
    s.lead = {{0, 1, 76},  {1, 1, 79},  {2, 2, 84},  {4, 1, 83},  {5, 1, 79},  {6, 2, 76},
              {8, 1, 81},  {9, 1, 79},  {10, 1, 76}, {11, 1, 72}, {12, 2, 74}, {14, 2, 76},
              {16, 1, 77}, {17, 1, 81}, {18, 2, 84}, {20, 1, 81}, {21, 1, 77}, {22, 1, 81}, {23, 1, 79},
              {24, 1, 79}, {25, 1, 83}, {26, 2, 86}, {28, 1, 84}, {29, 1, 83}, {30, 2, 79}};
    const int roots[4] = {48, 45, 41, 43};  // C, A, F, G
    for (int bar = 0; bar < 4; ++bar) {
        int r = roots[bar];
        // The bass walks root, fifth, octave, fifth in quarter notes; the offsets are semitones,
        // so C at 48 gives 48, 55, 60, 55.
        s.bass.push_back({(float)bar * 8 + 0, 2, r});
        s.bass.push_back({(float)bar * 8 + 2, 2, r + 7});
        s.bass.push_back({(float)bar * 8 + 4, 2, r + 12});
        s.bass.push_back({(float)bar * 8 + 6, 2, r + 7});
    }
    s.chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    return s;
}

Song MatchSong() {
    Song s;
    s.blocks = 80;
    s.eighths = 32;
    // ii - V - I - vi, relaxed, a vibraphone line that breathes.
    s.lead = {{0, 3, 74}, {3, 1, 77}, {4, 2, 81}, {6, 2, 79},  {8, 3, 77}, {11, 1, 74}, {12, 4, 71},
              {16, 3, 76}, {19, 1, 79}, {20, 2, 83}, {22, 2, 81}, {24, 3, 79}, {27, 1, 76}, {28, 4, 72}};
    const int roots[4] = {50, 43, 48, 45};  // D, G, C, A
    for (int bar = 0; bar < 4; ++bar) {
        int r = roots[bar];
        // The long first note followed by a short fifth gives a dotted feel that suits the swung
        // hats.
        s.bass.push_back({(float)bar * 8 + 0, 3, r});
        s.bass.push_back({(float)bar * 8 + 3, 1, r + 7});
        s.bass.push_back({(float)bar * 8 + 4, 2, r + 10});
        s.bass.push_back({(float)bar * 8 + 6, 2, r + 7});
    }
    s.chords = {{62, 65, 69, 72}, {55, 59, 62, 65}, {60, 64, 67, 71}, {57, 60, 64, 67}};
    return s;
}

Song ResultsSong() {
    Song s;
    s.blocks = 80;
    s.eighths = 32;
    // A proud little march: I - IV - V - I in F.
    s.lead = {{0, 1, 72},  {1, 1, 72},  {2, 1, 72},  {3, 1, 77},  {4, 4, 81},
              {8, 1, 82},  {9, 1, 81},  {10, 1, 79}, {11, 1, 77}, {12, 4, 82},
              {16, 1, 79}, {17, 1, 81}, {18, 1, 79}, {19, 1, 76}, {20, 2, 72}, {22, 2, 76},
              {24, 2, 77}, {26, 2, 81}, {28, 4, 77}};
    const int roots[4] = {41, 46, 48, 41};  // F, Bb, C, F
    for (int bar = 0; bar < 4; ++bar) {
        int r = roots[bar];
        // Alternates root and fifth on each quarter; the length of 1.6 out of 2 eighths leaves a
        // gap for a marching step.
        for (int q = 0; q < 4; ++q) s.bass.push_back({(float)bar * 8 + q * 2, 1.6f, q % 2 ? r + 7 : r});
    }
    s.chords = {{65, 69, 72}, {65, 70, 74}, {64, 67, 72}, {65, 69, 72}};
    return s;
}

Song ScoringJingle() {
    Song s;
    // Half the blocks and half the eighths of the other songs, so an eighth is still 2750 samples
    // and the tempo matches.
    s.blocks = 40;  // 4 s: two bars, loops while the score is shown
    s.eighths = 16;
    s.lead = {{0, 1, 84}, {1, 1, 88}, {2, 1, 91}, {3, 1, 96}, {4, 2, 91}, {6, 2, 88},
              {8, 1, 86}, {9, 1, 89}, {10, 1, 93}, {11, 1, 98}, {12, 4, 91}};
    s.bass = {{0, 4, 48}, {4, 4, 55}, {8, 4, 43}, {12, 4, 50}};
    s.chords = {{60, 64, 67}, {55, 59, 62}};
    return s;
}

// ---- Effects ----------------------------------------------------------------------------------

Buffer Concat(Buffer a, const Buffer& b, int at) {
    // Mixes b into a from sample at, growing a when b runs past its end. Overlaps are summed and
    // gaps stay silent; at must not be negative.
    if ((int)a.size() < at + (int)b.size()) a.resize(at + b.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i) a[at + i] += b[i];
    return a;
}

// Notes start stepSec apart but last noteSec, so they overlap when noteSec is longer. Four notes
// at 0.07 s and 0.25 s start at samples 0, 771, 1543 and 2315 and end at 5071, about 0.46 s.
Buffer Arpeggio(const std::vector<int>& notes, float stepSec, float noteSec, float decay) {
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i)
        b = Concat(b, Bell(MidiHz(notes[i]), noteSec, 2.0f, 1.2f, decay), (int)(i * stepSec * kRate));
    return b;
}

// A filtered-noise whoosh whose centre glides from hz0 to hz1.
Buffer Whoosh(float dur, float hz0, float hz1, uint32_t seed) {
    int n = (int)(dur * kRate);
    Buffer b(n);
    Noise noise(seed);
    float y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    for (int i = 0; i < n; ++i) {
        // Here t is the fraction of the duration, not seconds, so it drives both the glide and the
        // swell.
        float t = i / (float)n;
        float hz = hz0 + (hz1 - hz0) * t;
        // The coefficients are recalculated for each sample because the centre moves, while the
        // filter history carries on, which keeps the glide smooth.
        float w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * 1.5f);
        float b0 = alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
        float x = noise.Next();
        float y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        // The squared sine starts at zero, is loudest in the middle and returns to zero, so no
        // other fade is needed.
        b[i] = y * std::sin(kPi * t) * std::sin(kPi * t);
    }
    return b;
}

Buffer Sweep(float dur, float hz0, float hz1, int steps) {
    // A stepped tone sweep: a blip per gauge step, rising or falling.
    int n = (int)(dur * kRate);
    Buffer b(n, 0.0f);
    for (int k = 0; k < steps; ++k) {
        // Steps are equal ratios, heard as equal intervals: 330 to 1320 Hz in 19 steps rises by
        // about 8% each time. There must be at least two steps, as steps - 1 is a divisor.
        float hz = hz0 * std::pow(hz1 / hz0, (float)k / (steps - 1));
        // Each blip fills 90% of its slot, leaving a short silence that makes the steps countable:
        // 0.036 s of 0.04 s for 19 steps in 0.76 s.
        Buffer blip = Tone(hz, dur / steps * 0.9f, {1.0f, 0.0f, 0.25f, 0.0f, 0.1f}, 0.002f, 0.02f, 0.5f, 0.008f);
        AddAt(b, blip, (int)(k * n / (float)steps), 1.0f, false);
    }
    return b;
}

Buffer Click(float hz, float dur) {
    Buffer b = Tone(hz, dur, {1.0f, 0.5f, 0.3f}, 0.0005f, 0.012f, 0.0f, 0.005f);
    // The noise is centred an octave above the tone, so hz must stay below about 2756 for the
    // band-pass to hold.
    Buffer n = NoiseHit(dur, hz * 2, 2.0f, 0.006f, 0, 11);
    AddAt(b, n, 0, 0.5f, false);
    return b;
}

// The sliding stone: a low rumble that loops seamlessly (the filters run through the loop
// twice so their state at the end matches the start).
Buffer SlideLoop(int blocks) {
    int n = blocks * kBlock;
    // The noise is drawn once and replayed in both passes; fresh noise in the second would leave
    // the filters in a state that does not match the loop's start.
    Buffer noise(n);
    Noise rng(2024);
    for (float& v : noise) v = rng.Next();
    Buffer out(n);
    float lp1 = 0, lp2 = 0, hp = 0, prev = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            float x = noise[i];
            // Two one-pole low-passes in series, each with a cutoff near 100 Hz, leave only the
            // rumble.
            lp1 += (x - lp1) * 0.06f;
            lp2 += (lp1 - lp2) * 0.06f;
            // A gentle high-pass removes the slow drift the low-passes let through, which would
            // waste range when ToSamples normalises.
            hp = 0.995f * (hp + lp2 - prev);
            prev = lp2;
            // Loop position from 0 to 1: the wobble makes 3 and 7 full cycles over it, so it meets
            // itself at the seam.
            float t = (float)i / n;
            // A slow grain wobble, whole cycles per loop.
            float wobble = 1.0f + 0.25f * std::sin(2 * kPi * 3 * t) + 0.12f * std::sin(2 * kPi * 7 * t);
            float hum = 0.35f * std::sin(2 * kPi * 55.0f * i / kRate * 1.0f) * 0.0f;
            // The first pass only settles the filters; output is taken from the second.
            if (pass == 1) out[i] = hp * wobble + hum;
        }
    return out;
}

Buffer Collision() {
    // Granite on granite: a sharp click and two short resonances.
    Buffer b = NoiseHit(0.25f, 3000, 1.0f, 0.008f, 0, 5);
    // The resonances are no longer than the 0.25 s noise that holds them, so AddAt cuts nothing.
    // The higher ones decay faster, leaving the 620 Hz tone last.
    AddAt(b, Tone(1850, 0.2f, {1.0f}, 0.0005f, 0.035f, 0.0f, 0.05f), 0, 0.9f, false);
    AddAt(b, Tone(2930, 0.15f, {1.0f}, 0.0005f, 0.02f, 0.0f, 0.05f), 0, 0.6f, false);
    AddAt(b, Tone(620, 0.25f, {1.0f, 0.3f}, 0.001f, 0.05f, 0.0f, 0.08f), 0, 0.7f, false);
    return b;
}

Buffer Brush(float hz, uint32_t seed) {
    // A broom stroke: a band of noise swelling and fading in under 0.2 s.
    Buffer b = NoiseHit(0.18f, hz, 0.9f, 0.07f, 0.03f, seed);
    return b;
}

Buffer LogoChime() {
    Buffer b = Whoosh(1.2f, 300, 1400, 42);
    for (float& v : b) v *= 0.5f;
    Buffer chord;
    const int notes[5] = {72, 76, 79, 84, 88};
    // The bells enter 0.07 s apart and later ones are shorter, so the chord builds up but fades
    // roughly together. The ratio just off 3 adds a slow shimmer.
    for (int i = 0; i < 5; ++i) chord = Concat(chord, Bell(MidiHz(notes[i]), 2.6f - i * 0.1f, 3.01f, 1.4f, 0.8f), (int)(i * 0.07f * kRate));
    // The chord starts at 1.0 s, while the 1.2 s whoosh is still fading, so the two join without a
    // gap.
    b = Concat(b, chord, (int)(1.0f * kRate));
    b.resize((size_t)(3.6f * kRate), 0.0f);
    // Fades the last 0.3 s to nearly zero, counting the samples left; it must follow the resize,
    // which sets the final length.
    for (size_t i = 0; i < b.size(); ++i) b[i] *= std::min(1.0f, (b.size() - i) / (0.3f * kRate));
    return b;
}

// Wraps a one-shot sound at its natural length, without padding to whole blocks.
Sound Effect(const char* name, const Buffer& b, float peak) { return Sound{name, ToSamples(b, peak), false, 0}; }

}  // namespace

// Renders every sound from scratch with fixed seeds and returns them in this order. Looping music
// and the slide give ToSamples the same block count they were rendered with, so no padding breaks
// the loop; most short effects go through Effect.
std::vector<Sound> BuildSounds() {
    std::vector<Sound> s;
    const float kMusicPeak = 6000, kLoud = 6200, kSoft = 4200;
    s.push_back({"int_bk.mwf", ToSamples(RenderSong(TitleSong(), Lead::Square, true, false, 0.42f, 1), kMusicPeak, 80), false, 0});
    s.push_back(Effect("int_m_af.mwf", Arpeggio({72, 76, 79, 84}, 0.07f, 0.25f, 0.12f), kSoft));
    s.push_back(Effect("int_m_ut.mwf", Arpeggio({84, 79, 76, 72}, 0.08f, 0.25f, 0.12f), kSoft));
    // The bell enters at sample 1500, about 0.14 s into the 0.25 s whoosh, and outlasts it. The
    // scr_ut sound below mirrors it with a falling sweep and a lower bell.
    s.push_back(Effect("scr_af.mwf", Concat(Whoosh(0.25f, 500, 2400, 3), Bell(MidiHz(88), 0.2f, 2, 0.8f, 0.08f), 1500), kSoft));
    s.push_back(Effect("scr_ut.mwf", Concat(Whoosh(0.25f, 2400, 500, 4), Bell(MidiHz(76), 0.2f, 2, 0.8f, 0.08f), 1500), kSoft));
    s.push_back({"gm_bk.mwf", ToSamples(RenderSong(MatchSong(), Lead::Bell, true, true, 0.35f, 2), kMusicPeak, 80), false, 0});
    // Announced for the heap's sizing only: one block of silence and 64 KB of reserve.
    s.push_back({"gm_rk_mv.mwf", std::vector<int16_t>(kBlock, 0), false, 65536});
    s.push_back(Effect("gm_mn.mwf", Click(1400, 0.09f), kSoft));
    s.push_back(Effect("gm_m_af.mwf", Whoosh(0.25f, 400, 1800, 6), kSoft));
    s.push_back(Effect("gm_m_ut.mwf", Whoosh(0.25f, 1800, 400, 7), kSoft));
    // Three clicks 0.1 s apart, the last one higher and slightly longer.
    s.push_back(Effect("gm_scr.mwf",
                       Concat(Concat(Click(900, 0.05f), Click(1100, 0.05f), (int)(0.1f * kRate)), Click(1400, 0.06f),
                              (int)(0.2f * kRate)),
                       kSoft));
    // Up and down use the same length and step count with the ends swapped, so both keep the same
    // pace.
    s.push_back(Effect("gm_gg_up.mwf", Sweep(0.76f, 330, 1320, 19), kSoft * 0.8f));
    s.push_back(Effect("gm_gg_down.mwf", Sweep(0.76f, 1320, 330, 19), kSoft * 0.8f));
    // 15 blocks are 16500 samples, about 1.5 s per pass of the loop.
    s.push_back({"gm_st_mv.mwf", ToSamples(SlideLoop(15), kLoud * 0.8f, 15), false, 0});
    s.push_back(Effect("gm_st_coll.mwf", Collision(), kLoud));
    s.push_back(Effect("gm_br_ps.mwf", Brush(1800, 8), kSoft));
    s.push_back(Effect("gm_br_pl.mwf", Brush(2500, 9), kSoft));
    s.push_back({"gmov_bk.mwf", ToSamples(RenderSong(ResultsSong(), Lead::Brass, true, false, 0.4f, 3), kMusicPeak, 80), false, 0});
    s.push_back(Effect("gmov_tj.mwf", Click(2000, 0.06f), kSoft));
    s.push_back({"check_pnt.mwf", ToSamples(RenderSong(ScoringJingle(), Lead::Bell, false, false, 0.5f, 4), kMusicPeak, 40), false, 0});
    Sound logo{"qv_int1.mwf", ToSamples(LogoChime(), 9000), true, 0};
    s.push_back(logo);
    return s;
}

}  // namespace assetgen
