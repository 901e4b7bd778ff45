/*
 * Renders animated procedural backgrounds on the CPU and paints them scaled up.
 * ShaderOrBlack::paint chooses black, a still gradient or an animated frame; for the last it asks
 * frameFor, which renders again only when its key differs from the cached one. render wraps the
 * time, builds a Scene and picks one effect struct by style. draw creates that effect for the
 * frame, calls column() once per image column and feeds the result to pixel() down the rows.
 * Effects carry nothing from frame to frame: their motion comes from Scene::t and integer hashes,
 * so equal inputs give equal pictures.
 */
#include "ui/components/shader_background.h"

#include "core/models/settings_keys.h"
#include "ui/components/paint_scale.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define FENNERWHISK_X86_VECTOR_STATE 1
#endif

using namespace Qt::StringLiterals;

QString label(ShaderStyle style)
{
    switch (style) {
    case ShaderStyle::Aurora:
        return u"Aurora ribbons"_s;
    case ShaderStyle::Plasma:
        return u"Liquid plasma"_s;
    case ShaderStyle::Nebula:
        return u"Deep nebula"_s;
    case ShaderStyle::Embers:
        return u"Rising embers"_s;
    case ShaderStyle::Mist:
        return u"Particle mist"_s;
    case ShaderStyle::Bolt:
        return u"Electric arc"_s;
    case ShaderStyle::Storm:
        return u"Lightning storm"_s;
    case ShaderStyle::Rain:
        return u"Data rain"_s;
    case ShaderStyle::Cipher:
        return u"Falling code"_s;
    case ShaderStyle::Pulse:
        return u"Market pulse"_s;
    case ShaderStyle::Bokeh:
        return u"Bokeh drift"_s;
    case ShaderStyle::Warp:
        return u"Hyperspace warp"_s;
    }
    // Reached when the value matches no enumerator; the result is then a null string.
    return {};
}

std::array<float, 4> rgbaFloat(ShaderColor color)
{
    switch (color) {
    case ShaderColor::Red:
        return {1.0f, 0.15f, 0.2f, 1.0f};
    // Purple leaves the switch for the return at the end, so a value outside the enumeration also
    // comes out purple.
    case ShaderColor::Purple:
        break;
    case ShaderColor::White:
    case ShaderColor::Rainbow:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    case ShaderColor::Blue:
        return {0.2f, 0.45f, 1.0f, 1.0f};
    case ShaderColor::Yellow:
        return {1.0f, 0.85f, 0.2f, 1.0f};
    case ShaderColor::Green:
        return {0.18f, 0.9f, 0.45f, 1.0f};
    case ShaderColor::Cyan:
        return {0.15f, 0.85f, 0.95f, 1.0f};
    case ShaderColor::Indigo:
        return {0.35f, 0.3f, 0.95f, 1.0f};
    }
    return {0.62f, 0.31f, 1.0f, 1.0f};
}

bool isRainbow(ShaderColor color)
{
    return color == ShaderColor::Rainbow;
}

QColor swatch(ShaderColor color)
{
    const auto [red, green, blue, alpha] = rgbaFloat(color);
    Q_UNUSED(alpha)
    return QColor::fromRgbF(red, green, blue, 1.0f);
}

namespace {

// The effects. Every length is in units of the target's height, so the picture depends only
// on the target's shape, never on its resolution. Each effect is split into what depends on
// the column (computed once per column) and what depends on the pixel, which keeps the
// transcendental functions per pixel to a handful.

constexpr float tau = 6.28318531f;

struct Rgb
{
    float r = 0;
    float g = 0;
    float b = 0;

    Rgb &operator+=(const Rgb &other)
    {
        r += other.r;
        g += other.g;
        b += other.b;
        return *this;
    }
    friend Rgb operator+(Rgb a, const Rgb &b) { return a += b; }
    friend Rgb operator*(const Rgb &a, float k) { return {a.r * k, a.g * k, a.b * k}; }
};

constexpr Rgb white{1, 1, 1};

// Also counts upwards for negative input: fract(-0.25) is -0.25 + 1 = 0.75. For a tiny negative x
// the subtraction can round to exactly 1, so code that turns the result into an index has to clamp
// it.
float fract(float x)
{
    return x - std::floor(x);
}

// Gives 0 at or below edge0, 1 at or above edge1, and an S-curve between: smoothstep(0.3, 0.8,
// 0.55) has s = 0.5 and returns 0.5. The edges must differ, since their difference is the divisor.
float smoothstep(float edge0, float edge1, float x)
{
    const float s = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

// floor() as an int, held far inside the int range; not a number counts as the low end.
int cell(float x)
{
    const float f = std::floor(x);
    // The negated test is what catches a value that is not a number, as every comparison with it
    // is false. Converting such a value, or one outside the int range, to int would be undefined.
    if (!(f > -1.0e9f))
        return -1000000000;
    return f < 1.0e9f ? int(f) : 1000000000;
}

// Alternates shifts with multiplications by odd constants. Each step can be undone, so different
// inputs keep different outputs. Zero maps to zero, which is why hash adds a constant before
// calling it.
std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A repeatable pseudo-random number in [0, 1) for a pair of integers.
float hash(int a, int b)
{
    // The casts to unsigned make negative cells and large products wrap instead of overflowing a
    // signed int.
    const std::uint32_t h = mix(std::uint32_t(a) * 0x9e3779b1U + std::uint32_t(b) * 0x85ebca77U + 0x632be5abU);
    // Keeps the upper 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so rounding can't produce 1.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// The same curve as smoothstep without the clamp, so f must already lie in 0 to 1. Its slope is
// zero at both ends, which keeps noise free of creases where cells meet.
float fade(float f)
{
    return f * f * (3 - 2 * f);
}

// Plain linear interpolation; std::lerp's guarantees at the ends cost more than they give here.
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Smooth value noise in [0, 1].
float noise(float x, float y)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // cell limits the indices to a thousand million either way, so the + 1 below can't overflow.
    const int ix = cell(x);
    const int iy = cell(y);
    const float ux = fade(x - fx);
    const float uy = fade(y - fy);
    // Blends the random values at the cell's four corners, first along x, then along y.
    // Neighbouring cells share corners, so the result runs on without a jump across their border.
    const float top = lerp(hash(ix, iy), hash(ix + 1, iy), ux);
    const float bottom = lerp(hash(ix, iy + 1), hash(ix + 1, iy + 1), ux);
    return lerp(top, bottom, uy);
}

// Three octaves of noise, in [0, 1].
float fbm(float x, float y)
{
    // The weights 4, 2 and 1 add up to 7, hence the division. The odd factors and offsets keep the
    // three grids from lining up.
    return (noise(x, y) * 4 + noise(x * 2.03f + 17.1f, y * 2.03f + 5.3f) * 2 +
            noise(x * 4.1f + 3.7f, y * 4.1f + 31.9f)) /
        7;
}

// Effects may return channels above 1; they are cut to 255 here. A channel of 0.5 becomes
// int(127.5 + 0.5) = 128. qRgb sets alpha to 255, so the frame is opaque.
QRgb pack(const Rgb &c)
{
    // Written so that a value that is not a number comes out black.
    const auto channel = [](float v) { return v > 0 ? int(std::min(v, 1.0f) * 255 + 0.5f) : 0; };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

// One frame's shared inputs.
struct Scene
{
    float aspect = 1; // width in heights
    float t = 0;
    Rgb tint;
    bool rainbow = false;

    // The colour of a feature: the tint, or for the rainbow a hue that the effect picks.
    Rgb paint(float hue) const
    {
        if (!rainbow)
            return tint;
        // Three cosines a third of a turn apart. The hue repeats at every whole number, so effects
        // can let it grow with time; hue 0 gives (1, 0.25, 0.25), a light red.
        return {0.5f + 0.5f * std::cos(tau * hue), 0.5f + 0.5f * std::cos(tau * (hue - 1.0f / 3)),
                0.5f + 0.5f * std::cos(tau * (hue - 2.0f / 3))};
    }
};

// Slow ribbons of light waving across the strip.
struct Aurora
{
    static constexpr int ribbons = 3;
    struct Column
    {
        std::array<float, ribbons> centre;
        std::array<float, ribbons> strength;
        std::array<Rgb, ribbons> colour;
    };

    const Scene &s;

    Column column(float x) const
    {
        Column c;
        for (int i = 0; i < ribbons; ++i) {
            const float fi = float(i);
            // The two waves add at most 0.22 + 0.08 either way, so a ribbon's centre stays between
            // 0.2 and 0.8 of the height. The time factor differs by ribbon, so they drift apart
            // and cross.
            c.centre[i] = 0.5f + 0.22f * std::sin(x * 0.9f + s.t * (0.35f + 0.1f * fi) + fi * 2.1f) +
                0.08f * std::sin(x * 2.3f - s.t * 0.6f + fi * 1.3f);
            // The bracket runs from 0.1 to 1, so a ribbon dims but never goes out or negative.
            // Later ribbons are weaker: the factors are 0.9, 0.68 and 0.46.
            c.strength[i] = (0.55f + 0.45f * std::sin(x * 5.0f + s.t * 1.7f + fi * 4.0f)) * (0.9f - 0.22f * fi);
            c.colour[i] = s.paint(x * 0.06f + fi * 0.2f + s.t * 0.02f);
        }
        return c;
    }

    Rgb pixel(const Column &c, float y) const
    {
        Rgb out = c.colour[0] * (0.04f * (1 - y));
        for (int i = 0; i < ribbons; ++i) {
            // Distance in ribbon widths, which are 0.1, 0.14 and 0.18. One width from the centre
            // the light has dropped to exp(-1), about 0.37.
            const float d = (y - c.centre[i]) / (0.1f + 0.04f * float(i));
            out += c.colour[i] * (std::exp(-d * d) * c.strength[i]);
        }
        return out;
    }
};

// Interfering waves around a wandering centre.
struct Plasma
{
    struct Column
    {
        float x;
        float wave;
    };

    const Scene &s;
    // Both centre coordinates read s, and members are initialised in declaration order, so s has
    // to stay above them.
    float cx = s.aspect * (0.5f + 0.3f * std::sin(s.t * 0.3f));
    float cy = 0.5f + 0.4f * std::cos(s.t * 0.4f);

    Column column(float x) const { return {x, std::sin(x * 1.3f + s.t * 0.9f)}; }

    Rgb pixel(const Column &c, float y) const
    {
        const float radial = std::hypot(c.x - cx, y - cy);
        // Four sines make v range from -4 to 4. The next sine folds that sum back on itself, which
        // turns it into bands.
        const float v = c.wave + std::sin(y * 3.1f - s.t * 1.1f) + std::sin((c.x + y) * 1.7f + s.t * 0.7f) +
            std::sin(radial * 3.5f - s.t * 1.3f);
        const float f = 0.5f + 0.5f * std::sin(v * 1.4f);
        const float f2 = f * f;
        // The eighth power limits the white to the crests. With f = 0.5, f2 is 0.25 and f8 about
        // 0.004, so the white all but vanishes; with f = 1 it adds the full 0.25.
        const float f8 = f2 * f2 * f2 * f2;
        return s.paint(v * 0.08f + s.t * 0.03f) * (0.12f + 0.7f * f2) + white * (0.25f * f8);
    }
};

// Folded clouds of gas with a few twinkling stars.
struct Nebula
{
    const Scene &s;

    float column(float x) const { return x; }

    Rgb pixel(float x, float y) const
    {
        const float qx = x * 1.1f + s.t * 0.05f;
        const float qy = y * 1.6f - s.t * 0.03f;
        const float n = fbm(qx, qy);
        // The first noise value shifts the place where the second is sampled, by up to 1.6 across
        // and 1.2 down. This bends the smooth clouds into folds.
        const float m = fbm(qx + n * 1.6f + s.t * 0.02f, qy + n * 1.2f);
        const float density = smoothstep(0.3f, 0.8f, m);
        Rgb out = s.paint(n * 0.5f + x * 0.1f) * (0.05f + 0.8f * density * density);
        // The grid has square cells a twelfth of the height wide, and about 1.5% of them pass the
        // test below. Time is not part of the hash, so the stars stand still while the gas drifts.
        const float star = hash(cell(x * 12), cell(y * 12));
        if (star > 0.985f)
            out += white * (0.3f + 0.3f * std::sin(s.t * 2.5f + star * 100));
        return out;
    }
};

// Sparks rising from a glowing floor and fading as they climb.
struct Embers
{
    static constexpr float spacing = 0.35f; // one column of sparks per this much width
    static constexpr int perColumn = 2;
    struct Spark
    {
        float dx2 = 0; // squared horizontal distance from the column
        float y = 0;
        float size2 = 0;
        float brightness = 0;
    };
    struct Column
    {
        float hue;
        // Room for the sparks of the column under x and of its two neighbours, so that light
        // crosses column borders.
        std::array<Spark, 3 * perColumn> sparks;
    };

    const Scene &s;

    Spark spark(float x, int column, int layer) const
    {
        const int salt = layer * 7;
        const float seed = hash(column, salt + 1);
        // Position in the climb, from 0 to 1, then starting over. The hashes give a spark its own
        // speed, 0.12 to 0.34 climbs a second, and its own starting point.
        const float rise = fract(s.t * (0.12f + 0.22f * hash(column, salt + 2)) + seed);
        const float size = 0.07f + 0.07f * hash(column, salt + 3);
        // The sway reaches 0.3 of a column either way, so a spark stays within the middle part of
        // its own column. One that lies two columns away is at least 1.2 spacings, or 0.42
        // heights, from x and can be left out.
        const float dx = x - (float(column) + 0.5f + 0.3f * std::sin(s.t * (0.7f + seed) + seed * tau)) * spacing;
        // The height runs from 1.2, below the bottom edge, to -0.25, above the top edge, so the
        // jump back happens outside the picture. Halfway, at rise 0.5, y is 0.475 and the first
        // brightness factor is 0.5.
        return {dx * dx, 1.2f - rise * 1.45f, size * size, (1 - rise) * (0.6f + 0.4f * std::sin(s.t * 6 + seed * 40))};
    }

    Column column(float x) const
    {
        Column c{x * 0.12f, {}};
        const int home = cell(x / spacing);
        size_t i = 0;
        for (int near = home - 1; near <= home + 1; ++near)
            for (int layer = 0; layer < perColumn; ++layer)
                c.sparks[i++] = spark(x, near, layer);
        return c;
    }

    Rgb pixel(const Column &c, float y) const
    {
        float glow = 0;
        for (const Spark &p : c.sparks) {
            const float dy = y - p.y;
            // Falls off with squared distance: the full brightness at the centre, a third of it at
            // a distance of one size. The size term also keeps the divisor above zero.
            glow += p.brightness * 0.5f * p.size2 / (p.dx2 + dy * dy + p.size2 * 0.5f);
        }
        const float heat = y * y * y * 0.3f;
        // The white grows with the square of the glow, so it shows in the cores of sparks and
        // hardly in their halos.
        return s.paint(c.hue + 0.05f - y * 0.1f) * (heat + glow) + white * (glow * glow * 0.3f);
    }
};

// Drifting fog with specks of light caught in it.
struct Mist
{
    const Scene &s;

    float column(float x) const { return x; }

    Rgb pixel(float x, float y) const
    {
        const float n = fbm(x * 0.7f + s.t * 0.07f, y * 1.4f + 0.3f * std::sin(s.t * 0.11f));
        const float n2 = noise(x * 2.2f - s.t * 0.16f, y * 2.8f + s.t * 0.05f);
        const float density = 0.06f + 0.55f * smoothstep(0.35f, 0.9f, n) * (0.55f + 0.45f * n2);
        // Adding time to x moves the whole grid to the left at 0.12 heights a second, while a cell
        // keeps its hash and so its speck. About 7% of the cells hold one.
        const float speck = hash(cell((x + s.t * 0.12f) * 9) + 1000, cell(y * 9));
        const float dot = speck > 0.93f ? 0.45f * (0.5f + 0.5f * std::sin(s.t * 1.8f + speck * 60)) : 0.0f;
        return s.paint(x * 0.1f + n * 0.3f + s.t * 0.01f) * (density + dot);
    }
};

// A crackling arc across the strip that jumps to a new path 14 times a second.
struct Bolt
{
    struct Column
    {
        float arc;
        float branch;
        Rgb colour;
    };

    const Scene &s;
    // Holds its value for a fourteenth of a second, which freezes the path and the flicker between
    // jumps. flicker reads it, so it must stay declared first.
    int step = cell(s.t * 14);
    float flicker = 0.7f + 0.3f * hash(step, 3);

    Column column(float x) const
    {
        // The remainder keeps the noise coordinates small, where a float still resolves fine
        // steps.
        const float jump = float(step % 1000);
        // The two noise terms move the arc at most 0.275 and 0.11 from the middle, so it stays
        // between 0.115 and 0.885 and never leaves the strip.
        const float arc = 0.5f + 0.55f * (noise(x * 1.8f + jump * 0.37f, 5.5f) - 0.5f) +
            0.22f * (noise(x * 6 + jump * 1.31f, 9.5f) - 0.5f);
        const float branch = arc + 0.35f * (noise(x * 3 + jump * 0.71f, 13.5f) - 0.5f);
        return {arc, branch, s.paint(x * 0.05f + s.t * 0.1f)};
    }

    Rgb pixel(const Column &c, float y) const
    {
        const float d = std::abs(y - c.arc);
        const float core = std::exp(-(d / 0.07f) * (d / 0.07f)) * 0.8f;
        // Halves at a distance of 0.05 and fades slowly from there, giving the wide halo that the
        // narrow bell curve of the core lacks.
        const float glow = 0.05f / (d + 0.05f);
        const float branch = 0.02f / (std::abs(y - c.branch) + 0.03f);
        return c.colour * ((glow * 0.55f + branch * 0.3f) * flicker + 0.03f) + white * (core * flicker);
    }
};

// Dark rolling clouds; now and then lightning strikes and lights them up.
struct Storm
{
    static constexpr float period = 2.3f; // at most one strike per period

    const Scene &s;
    int strike = cell(s.t / period);
    // Time since the period began, less a random delay below 1.3 seconds. A flash lasts 0.6
    // seconds, so it is over by 1.9, before the period of 2.3 ends and strike changes. flashAt
    // reads strike, which therefore has to be initialised earlier.
    float flash = flashAt(s.t - float(strike) * period - hash(strike, 12) * 1.3f);
    float boltX = (0.1f + 0.8f * hash(strike, 13)) * s.aspect;

    float flashAt(float age) const
    {
        // About 30% of the periods pass without a strike. A negative age means that the delay is
        // still running.
        if (hash(strike, 11) <= 0.3f || age < 0 || age >= 0.6f)
            return 0;
        // Starts at 1 and decays while flickering nearly nine times a second. At the 0.6 second
        // limit about 0.01 is left, so the cut to 0 hardly shows.
        return std::exp(-age * 7) * (0.65f + 0.35f * std::cos(age * 55));
    }

    float column(float x) const { return x; }

    Rgb pixel(float x, float y) const
    {
        const float clouds = fbm(x * 0.8f + s.t * 0.1f, y * 1.5f - s.t * 0.02f);
        const float shade = 0.05f + 0.4f * clouds * clouds;
        Rgb out = s.paint(x * 0.12f + clouds * 0.2f) * shade;
        if (flash > 0) {
            const float seed = float(strike % 1000);
            // Thick cloud near the bolt is lit most; the light fades sideways from boltX.
            const float lit = flash * (0.25f + 0.75f * clouds) * std::exp(-std::abs(x - boltX) * 0.7f);
            // The bolt wanders with height around boltX: a broad bend of up to 0.3 and a finer jag
            // of up to 0.075 either way. The strike's number shifts the noise, so successive
            // strikes take different paths.
            const float bx = boltX + (noise(y * 3.5f + seed * 3.1f, 21.5f) - 0.5f) * 0.6f +
                (noise(y * 9 + seed * 5.3f, 31.5f) - 0.5f) * 0.15f;
            const float d = std::abs(x - bx);
            const float core = flash * std::exp(-(d / 0.06f) * (d / 0.06f));
            out += s.paint(x * 0.12f) * (lit * 0.8f + flash * 0.03f / (d + 0.05f)) + white * core;
        }
        return out;
    }
};

// Columns of light falling at their own speeds, bright at the head with fading tails.
struct Rain
{
    static constexpr float width = 0.125f;
    struct Column
    {
        bool active;
        float head;
        float length;
        float brightness;
        Rgb colour;
    };

    const Scene &s;

    Column column(float x) const
    {
        const int c = cell(x / width);
        const float length = 0.35f + 0.7f * hash(c, 2);
        // The head travels on below the bottom edge until its tail has left as well. With a length
        // of 0.5 it runs from 0 to 1.5, and at 1.5 the tail ends exactly at the edge.
        const float travel = 1 + length;
        const float speed = 0.5f + 1.2f * hash(c, 1);
        // About a fifth of the columns stay dark. Dividing the speed by the travel makes the head
        // cover that many heights a second, whatever its tail length.
        return {hash(c, 4) > 0.2f, fract(s.t * speed / travel + hash(c, 3)) * travel, length, 0.5f + 0.5f * hash(c, 5),
                s.paint(float(c) * 0.03f + s.t * 0.02f)};
    }

    Rgb pixel(const Column &c, float y) const
    {
        // Positive above the head, where the tail is, because y grows downwards. With 0.2 behind
        // and a length of 0.5 the trail is 0.6, and its square dims the light to 0.36.
        const float behind = c.head - y;
        Rgb out = c.colour * 0.03f;
        if (!c.active || behind < 0 || behind > c.length)
            return out;
        const float trail = 1 - behind / c.length;
        const float head = behind < 0.08f ? 1 - behind / 0.08f : 0.0f;
        return out + c.colour * (trail * trail * c.brightness * 0.9f) + white * (head * 0.5f * c.brightness);
    }
};

// Glyph cells lighting up under falling heads and changing as they glow.
struct Cipher
{
    static constexpr float cellWidth = 0.18f;
    static constexpr float cellHeight = 0.25f;
    static constexpr float rows = 1 / cellHeight;
    struct Column
    {
        int index;
        float across; // position inside the cell, 0 to 1
        bool active;
        float head; // in rows
        float length; // in rows
    };

    const Scene &s;

    Column column(float x) const
    {
        const int c = cell(x / cellWidth);
        const float length = 3 + 5 * hash(c, 2);
        // As in Rain, the head runs past the four rows by the tail's length before it starts
        // again.
        const float span = rows + length;
        const float speed = 2.5f + 4 * hash(c, 1);
        return {c, fract(x / cellWidth), hash(c, 6) > 0.15f, fract(s.t * speed / span + hash(c, 3)) * span, length};
    }

    // The row is a whole number, so a cell fades as one block rather than along a gradient. The
    // glyph's time step has an offset hashed from column and row, so the cells don't all change at
    // the same moment.
    Rgb pixel(const Column &c, float y) const
    {
        const int row = cell(y / cellHeight);
        const Rgb colour = s.paint(float(c.index) * 0.04f + float(row) * 0.05f);
        const float behind = c.head - float(row);
        if (!c.active || behind < 0 || behind >= c.length)
            return colour * 0.02f;
        // A 3 × 5 dot glyph that changes about five times a second.
        const int glyph = cell(hash(c.index * 37 + row, cell(s.t * 5 + hash(c.index, row + 50) * 5)) * 4096);
        // The clamps keep both indices in the 3 by 5 grid even if a fraction comes out as 1. An
        // across of 0.5 gives int(1.5) = 1, the middle dot.
        const int dotX = std::clamp(int(c.across * 3), 0, 2);
        const int dotY = std::clamp(int(fract(y / cellHeight) * 5), 0, 4);
        // A tenth of the cell on either side stays unlit to separate neighbouring glyphs. dotX +
        // dotY * 3 numbers the dots 0 to 14, and about 58% of them are lit.
        const bool lit = c.across > 0.1f && c.across < 0.9f && hash(glyph, dotX + dotY * 3) > 0.42f;
        const float brightness = 1 - behind / c.length;
        const float headLight = behind < 1 && lit ? 0.55f : 0.0f;
        return colour * (0.02f + (lit ? brightness * 0.9f : brightness * 0.12f)) + white * headLight;
    }
};

// A heartbeat trace over a faint grid, written by a sweeping head and fading behind it.
struct Pulse
{
    static constexpr float sweepPeriod = 3.2f;
    static constexpr float beatLength = 2.4f;
    struct Column
    {
        float x;
        float trace;
        float slopeScale;
        float fade;
        float grid;
        Rgb colour;
    };

    const Scene &s;
    // The sweep is 15% longer than the strip, so the head spends a moment beyond the right edge
    // before it returns. head uses this value and headY uses head, so the three must stay in this
    // order.
    float sweep = s.aspect * 1.15f;
    float head = fract(s.t / sweepPeriod) * sweep;
    float headY = trace(head);

    static float bump(float u, float centre, float width)
    {
        const float d = (u - centre) / width;
        return std::exp(-d * d);
    }

    static float trace(float x)
    {
        const float u = fract(x / beatLength + 0.13f);
        // One tall spike at 0.5 with a dip on either side, plus two low, wider bumps before and
        // after it.
        const float beat = bump(u, 0.5f, 0.025f) - 0.45f * bump(u, 0.545f, 0.02f) - 0.25f * bump(u, 0.46f, 0.02f) +
            0.12f * bump(u, 0.32f, 0.045f) + 0.2f * bump(u, 0.7f, 0.06f);
        // The beat is subtracted because y grows downwards. At the spike it is about 0.99, which
        // lifts the line from 0.68 to about 0.18; the noise adds at most 0.04 either way.
        return 0.68f - 0.5f * beat + (noise(x * 3, 41.5f) - 0.5f) * 0.08f;
    }

    Column column(float x) const
    {
        // Slope of the trace, measured across 0.02 heights. pixel() scales the vertical distance
        // by 1 / sqrt(1 + slope²), close to the true distance from the line; otherwise steep parts
        // would look much thicker than flat ones.
        const float slope = (trace(x + 0.01f) - trace(x - 0.01f)) / 0.02f;
        // A distance behind the head, not a time. Columns ahead of it belong to the previous
        // sweep: with a sweep of 4.6, the head at 1 and x at 3, -2 becomes 2.6.
        float age = head - x;
        if (age < 0)
            age += sweep;
        // Reaches zero after 85% of the sweep, which leaves a dark gap ahead of the head. The max
        // matters: a negative base with the power 1.5 would give a value that is not a number.
        const float fade = std::pow(std::max(0.0f, 1 - age / (sweep * 0.85f)), 1.5f);
        return {x,
                trace(x),
                1 / std::sqrt(1 + slope * slope),
                fade,
                fract(x / 0.5f) < 0.06f ? 0.05f : 0.0f,
                s.paint(x * 0.12f + s.t * 0.02f)};
    }

    Rgb pixel(const Column &c, float y) const
    {
        const float d = std::abs(y - c.trace) * c.slopeScale;
        const float line = std::exp(-(d / 0.035f) * (d / 0.035f));
        const float glow = 0.025f / (d + 0.03f);
        const float gridRow = fract(y * 4 + 0.5f) < 0.1f ? 0.035f : 0.0f;
        const float hx = c.x - head;
        const float hy = y - headY;
        // Exactly 1 at the head and falling with squared distance; the constant in the divisor
        // prevents a division by zero.
        const float headGlow = 0.004f / (hx * hx + hy * hy + 0.004f);
        return c.colour * ((line * 0.9f + glow * 0.35f) * c.fade + c.grid + gridRow) +
            white * (headGlow * 0.8f + line * c.fade * 0.2f);
    }
};

// Soft out-of-focus discs drifting and breathing.
struct Bokeh
{
    static constexpr float spacing = 0.9f;
    static constexpr int perColumn = 2;
    struct Disc
    {
        float dx2 = 0; // squared horizontal distance from the column
        float y = 0;
        float radius = 0;
        float brightness = 0;
        Rgb colour;
    };
    using Column = std::array<Disc, 3 * perColumn>;

    const Scene &s;

    Column column(float x) const
    {
        Column discs;
        const int home = cell(x / spacing);
        size_t i = 0;
        for (int c = home - 1; c <= home + 1; ++c)
            for (int layer = 0; layer < perColumn; ++layer) {
                const int salt = layer * 11;
                const float h1 = hash(c, salt + 1);
                const float h2 = hash(c, salt + 2);
                const float h5 = hash(c, salt + 5);
                const float near = layer == 0 ? 1.0f : 0.7f;
                Disc &d = discs[i++];
                // The sway reaches 0.45 of a column, so a disc two columns away is at least 1.05
                // spacings, or 0.945 heights, from x. The largest radius is below 0.42, so the
                // three columns visited here include every disc that can touch x.
                const float dx =
                    x - (float(c) + 0.5f + 0.45f * std::sin(s.t * (0.15f + 0.2f * h1) + h1 * tau)) * spacing;
                d.dx2 = dx * dx;
                d.y = 0.5f + 0.5f * std::sin(s.t * (0.12f + 0.18f * h2) + h2 * tau);
                d.radius = (0.16f + 0.26f * hash(c, salt + 3)) * near;
                d.brightness =
                    (0.2f + 0.45f * hash(c, salt + 4)) * (0.7f + 0.3f * std::sin(s.t * (0.5f + h5) + h5 * tau)) * near;
                d.colour = s.paint(hash(c, salt + 6) * 0.8f + s.t * 0.01f);
            }
        return discs;
    }

    Rgb pixel(const Column &discs, float y) const
    {
        Rgb out = discs[0].colour * 0.02f;
        for (const Disc &d : discs) {
            const float dy = y - d.y;
            const float r2 = d.radius * d.radius;
            // Compares squares, so the pixels outside a disc, which add nothing, skip the square
            // root.
            if (d.dx2 + dy * dy >= r2)
                continue;
            const float dist = std::sqrt(d.dx2 + dy * dy);
            // Full light out to 60% of the radius, then a soft fall to 0 at the rim. The ring term
            // raises the factor from 0.75 towards 1.1 near the edge, as in a lens blur.
            const float edge = 1 - smoothstep(d.radius * 0.6f, d.radius, dist);
            const float ring = smoothstep(d.radius * 0.5f, d.radius * 0.95f, dist);
            out += d.colour * (edge * (0.75f + 0.35f * ring) * d.brightness);
        }
        return out;
    }
};

// Stars streaking outward from the centre, faster and longer as they go.
struct Warp
{
    static constexpr int rays = 40;

    const Scene &s;
    float cx = s.aspect * 0.5f;
    float reach = std::hypot(s.aspect * 0.5f, 0.5f);

    float column(float x) const { return x - cx; }

    Rgb pixel(float dx, float y) const
    {
        const float dy = y - 0.5f;
        const float r = std::hypot(dx, dy);
        // atan2 runs from -π to π, so this is the direction as a fraction of a full turn, from 0
        // to 1.
        const float turn = std::atan2(dy, dx) / tau + 0.5f;
        Rgb out = s.paint(s.t * 0.05f) * (0.25f / (1 + r * r * 12));
        for (int layer = 0; layer < 2; ++layer) {
            const float f = turn * rays + 0.5f * float(layer);
            // The directions 0 and 1 meet on the left of the centre and must name the same ray: in
            // the second layer f is 0.5 on one side and 40.5 on the other, and both give ray 0.
            // The added rays would lift a negative remainder.
            const int ray = ((cell(f) % rays) + rays) % rays;
            const float across = fract(f);
            const float seed = hash(ray, layer + 1);
            const float travel = fract(s.t * (0.25f + 0.6f * seed) + hash(ray, layer + 7));
            // Squaring the travel makes the tip speed up: halfway through it is at 0.3125 of
            // reach, at the end at 1.25, beyond the corners.
            const float outer = travel * travel * reach * 1.25f;
            const float length = 0.1f + 0.4f * travel * travel * reach;
            // 0 at the inner end of the streak and 1 at its tip, so the streak is brightest in
            // front. The length is at least 0.1, which keeps the division valid.
            const float along = (r - (outer - length)) / length;
            if (along < 0 || along > 1)
                continue;
            // Zero from 0.4 of a ray off its middle, which leaves dark gaps between the rays.
            // Being an angle, the width grows with the distance from the centre.
            const float width = std::max(0.0f, 1 - std::abs(across - 0.5f) * 2.5f);
            const float v = along * width * (0.3f + travel) * 1.3f;
            out += s.paint(seed * 0.7f + s.t * 0.05f) * v + white * (v * v * 0.4f);
        }
        return out;
    }
};

template<class Effect>
void draw(QImage &target, const Scene &scene)
{
    // Aggregate initialisation: the scene binds to the effect's first member, s, and the others
    // take their default initialisers. An effect keeps a reference, so the scene must outlive it.
    const Effect effect{scene};
    const int width = target.width();
    const int height = target.height();
    const float unit = 1.0f / float(height);
    // bits() makes the image's data its own if it is shared, so it is called once, before the
    // loops, and not per pixel.
    uchar *const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int x = 0; x < width; ++x) {
        // Samples at pixel centres. Both axes are divided by the height, so shapes aren't
        // stretched: in a frame 20 pixels high, the first row is at y = 0.025.
        const auto column = effect.column((float(x) + 0.5f) * unit);
        for (int y = 0; y < height; ++y)
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = pack(effect.pixel(column, (float(y) + 0.5f) * unit));
    }
}

#ifdef FENNERWHISK_X86_VECTOR_STATE
// The attribute allows the AVX instruction in this function alone, while the rest is built for the
// usual target. On a processor without AVX the instruction would fault, so the caller checks
// first.
__attribute__((target("avx"))) void clearUpperVectorHalves()
{
    _mm256_zeroupper();
}
#endif

// Qt's vectorised fills may return with the upper halves of the AVX registers still in use.
// Until they are cleared, every SSE instruction of the effects waits on them, which makes a
// frame cost about three times as much; clearing them costs nothing.
void prepareVectorUnit()
{
#ifdef FENNERWHISK_X86_VECTOR_STATE
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        clearUpperVectorHalves();
#endif
}

// In these formats an opaque pixel is stored exactly as a QRgb, so draw can write its values
// straight into memory. Premultiplying changes nothing at full alpha.
bool holdsOpaqueRgb(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
        format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

namespace ShaderBackground {

int frameRate(qint64 requestedFps)
{
    // Clamps as a 64-bit number before narrowing, so a huge setting can't wrap in the conversion:
    // 10 gives 15, and 60 gives 30.
    return int(std::clamp<qint64>(requestedFps, 15, 30));
}

double timeAt(const QDateTime &now)
{
    constexpr qint64 referenceMs = 978307200000; // 2001-01-01T00:00:00Z
    constexpr qint64 hourMs = 3600 * 1000;
    // Each term is reduced first, so that no instant can overflow the difference.
    qint64 ms = (now.toMSecsSinceEpoch() % hourMs - referenceMs % hourMs) % hourMs;
    // In C++ a remainder takes the sign of its left side, so instants before 1970 can come out
    // negative: -250 ms becomes 3599750, or 3599.75 seconds.
    if (ms < 0)
        ms += hourMs;
    return double(ms) / 1000.0;
}

QSize frameSize(const QSizeF &points, qreal devicePixelRatio)
{
    // Phrased as a negation so that a size that is not a number is turned away as well. The result
    // is an invalid size, and an image made from it is null.
    if (!(points.width() > 0 && points.height() > 0))
        return {};
    const qreal ratio = PaintScale::usable(devicePixelRatio);
    // Far beyond any screen; keeps an absurd size from allocating without bound.
    constexpr qreal largest = 4096;
    // The limit applies before the conversion to int, and rounding up gives a thin area its one
    // pixel. 37 points at a ratio of 1 are 9.25 and become 10 pixels.
    const auto side = [&](qreal length) { return int(std::ceil(std::min(length * ratio / 4, largest))); };
    return {side(points.width()), side(points.height())};
}

void render(ShaderStyle style, ShaderColor color, QImage &target, double time)
{
    // A null image has a height of 0, which the aspect below would divide by.
    if (target.isNull())
        return;
    if (!holdsOpaqueRgb(target.format()))
        target.convertTo(QImage::Format_RGB32);

    prepareVectorUnit();
    // fmod() is exact for any finite time; a time that is not one starts the hour.
    double wrapped = std::isfinite(time) ? std::fmod(time, 3600.0) : 0.0;
    if (wrapped < 0)
        wrapped += 3600.0;
    if (wrapped >= 3600.0)
        wrapped = 0; // a tiny negative time rounds up to the full hour
    const auto [red, green, blue, alpha] = rgbaFloat(color);
    Q_UNUSED(alpha)
    Scene scene;
    scene.aspect = float(target.width()) / float(target.height());
    // The wrapped time keeps a float precise enough for smooth motion: just below 3600 its steps
    // are about 0.00024 seconds.
    scene.t = float(wrapped);
    scene.tint = {red, green, blue};
    scene.rainbow = isRainbow(color);

    switch (style) {
    case ShaderStyle::Aurora:
        return draw<Aurora>(target, scene);
    case ShaderStyle::Plasma:
        return draw<Plasma>(target, scene);
    case ShaderStyle::Nebula:
        return draw<Nebula>(target, scene);
    case ShaderStyle::Embers:
        return draw<Embers>(target, scene);
    case ShaderStyle::Mist:
        return draw<Mist>(target, scene);
    case ShaderStyle::Bolt:
        return draw<Bolt>(target, scene);
    case ShaderStyle::Storm:
        return draw<Storm>(target, scene);
    case ShaderStyle::Rain:
        return draw<Rain>(target, scene);
    case ShaderStyle::Cipher:
        return draw<Cipher>(target, scene);
    case ShaderStyle::Pulse:
        return draw<Pulse>(target, scene);
    case ShaderStyle::Bokeh:
        return draw<Bokeh>(target, scene);
    case ShaderStyle::Warp:
        return draw<Warp>(target, scene);
    }
    target.fill(Qt::black);
}

} // namespace ShaderBackground

ShaderLook ShaderLook::fromSettings()
{
    ShaderLook look;
    look.enabled = Prefs::value(SettingsKeys::fennerwhiskShaderEnabled());
    look.style = Prefs::value(SettingsKeys::fennerwhiskShaderStyle());
    look.color = Prefs::value(SettingsKeys::fennerwhiskShaderColor());
    return look;
}

void ShaderOrBlack::paint(QPainter &painter, const QRectF &rect, const ShaderLook &look, double time, bool reduceMotion,
                          qreal opacity)
{
    if (rect.isEmpty())
        return;
    // Every picture below is opaque, black included, so one fill at the opacity fades the
    // whole background as one layer.
    painter.save();
    // Multiplies with the opacity already set by the caller: 0.5 on the painter and 0.5 here draw
    // at 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    if (!look.enabled) {
        painter.fillRect(rect, Qt::black);
    } else if (reduceMotion) {
        // A still picture: a faint tint over black at the top, fading to black.
        const auto [red, green, blue, alpha] = rgbaFloat(look.color);
        Q_UNUSED(alpha)
        constexpr float strength = 0.18f;
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        // Scaling the colour gives the same result as laying it over black at 18%, yet leaves the
        // gradient opaque. The rainbow uses its white tint here, so it appears as dark grey.
        gradient.setColorAt(0, QColor::fromRgbF(red * strength, green * strength, blue * strength));
        gradient.setColorAt(1, Qt::black);
        painter.fillRect(rect, gradient);
    } else {
        const qreal ratio = PaintScale::of(painter);
        const QImage &frame =
            frameFor({look.style, look.color, ShaderBackground::frameSize(rect.size(), ratio), ratio, time});
        // The frame was rounded up to whole pixels: draw it at its own scale and let the clip
        // trim the overhang rather than squeeze it.
        const QSizeF covered = QSizeF(frame.size()) * (4 / ratio);
        // 37 points at a ratio of 1 give 10 pixels, drawn 40 points wide, and the clip cuts off
        // the last 3. Intersecting keeps a clip that the caller has already set.
        painter.setClipRect(rect, Qt::IntersectClip);
        // The frame is enlarged about four times in device pixels; without smoothing its pixels
        // would show as blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect.topLeft(), covered), frame);
    }
    painter.restore();
}

// Returns a reference to the member image, so a later call with another key changes or replaces
// what the caller sees.
const QImage &ShaderOrBlack::frameFor(const FrameKey &key)
{
    // The time is part of the key and is compared exactly, so any new time renders again. The null
    // test covers the first call, when a key could happen to equal the default one.
    if (m_frame.isNull() || !(key == m_key)) {
        // Allocates again only when the size changes; otherwise the old pixels are overwritten. A
        // new image starts uninitialised, which does no harm because render fills all of it.
        if (m_frame.size() != key.pixels)
            m_frame = QImage(key.pixels, QImage::Format_RGB32);
        ShaderBackground::render(key.style, key.color, m_frame, key.time);
        m_key = key;
    }
    return m_frame;
}
