#include "frontend/window/Window.h"

#include <SDL.h>
#include "frontend/window/Gl.h"
#ifdef __EMSCRIPTEN__
#include <stb/stb_image_write.h>
#else
#include <zlib.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <malloc.h>
#include <sched.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace frontend {
namespace {

// The software rasteriser starts one drawing thread per core it may run on, and each pass waits
// for the last of them to finish its share of the picture. When the system pauses one (for the
// game's own thread, or another program), its core's partner sits idle; on a few cores twice as
// many threads keep them busy (on two cores, 12 to 17% more frames a second). From eight cores
// on it gains nothing and each thread's memory counts, so the driver's own count stays. Read
// when the driver starts; a count the user set stays. Other drivers do not read it.
void SpreadRasterThreads() {
#ifdef __EMSCRIPTEN__
    return;  // the browser draws
#endif
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return;
    const int cores = CPU_COUNT(&cpus);
    if (cores <= 0 || cores >= 8) return;
    setenv("LP_NUM_THREADS", std::to_string(cores * 2).c_str(), 0);
}

// Blocks of half a megabyte and more (the 3D view's images, remade whenever the auto scale
// steps) are mapped from the system and given back when freed. Left to itself the allocator
// raises that bar to the largest block freed so far and keeps such blocks in its heap, where a
// long run of scale steps leaves them scattered: about 8 MB more at the peak of a whole game.
void GiveBigBlocksBack() {
#ifndef __EMSCRIPTEN__
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string* error) {
    // Video and the GL driver stay up for the rest of the process once opened: taking the
    // driver down buys nothing before exit, and a driver unloaded early leaves leak checkers
    // blind to what it still holds.
    SpreadRasterThreads();
    GiveBigBlocksBack();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 &&
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    static bool driverLoaded = false;
    if (!driverLoaded) {
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            *error = std::string("no OpenGL driver: ") + SDL_GetError();
            return nullptr;
        }
        driverLoaded = true;
    }
    std::unique_ptr<Window> w(new Window());
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3D views draw into the renderer's own target with its depth buffer; the window's
    // picture needs none, which saves its memory.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    w->window_ = SDL_CreateWindow(
        config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
        config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window_ == nullptr) {
        *error = SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < 33) {
        *error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
#endif
    w->vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

engine::Vec2 Window::DrawableSize() const {
    int w = 0;
    int h = 0;
#ifdef __EMSCRIPTEN__
    // What is drawn into: the canvas's backing store, which may be smaller than the page shows.
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    SDL_GL_GetDrawableSize(window_, &w, &h);
#endif
    return engine::Vec2(static_cast<float>(w), static_cast<float>(h));
}

#ifdef __EMSCRIPTEN__
void Window::ScaleBackingStore(float scale) {
    int full = 0;
    int fullHeight = 0;
    SDL_GL_GetDrawableSize(window_, &full, &fullHeight);
    scale = std::isfinite(scale) ? std::clamp(scale, 0.0f, 1.0f) : 1.0f;
    // The UI is drawn into it too: never fewer than 270 rows (what the least view scale leaves
    // of a 720-row window), where its smallest labels still read.
    constexpr float kLeastRows = 270.0f;
    if (fullHeight > 0) {
        scale = std::max(scale, std::min(1.0f, kLeastRows / static_cast<float>(fullHeight)));
    }
    const int w = std::max(1, static_cast<int>(static_cast<float>(full) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(fullHeight) * scale));
    int now = 0;
    int nowHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &now, &nowHeight);
    if (now != w || nowHeight != h) emscripten_set_canvas_element_size("#canvas", w, h);
}
#endif

engine::Vec2 Window::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return engine::Vec2(static_cast<float>(w), static_cast<float>(h));
}

engine::Vec2 Window::ToPixels(float x, float y) const {
    const engine::Vec2 drawable = DrawableSize();
    const engine::Vec2 window = glm::max(WindowSize(), engine::Vec2(1.0f));
    const engine::Vec2 ratio = drawable / window;
    return engine::Vec2(x * ratio.x, drawable.y - y * ratio.y);
}

std::uint32_t Window::Id() const {
    return SDL_GetWindowID(window_);
}

bool Window::SetFullScreen(bool on, std::string* error) {
    if (on == FullScreen()) return true;
    // The desktop's own mode: no mode switch, the drawing surface takes the screen's size.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        *error = SDL_GetError();
        return false;
    }
    return true;
}

bool Window::FullScreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

std::vector<std::uint8_t> Window::ReadBackBuffer(int* width, int* height) const {
    const engine::Vec2 size = DrawableSize();
    *width = static_cast<int>(size.x);
    *height = static_cast<int>(size.y);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(*width) * *height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

#ifdef __EMSCRIPTEN__
bool WritePng(const std::string& path, int width, int height,
              std::vector<std::uint8_t> rgbaBottomUp, std::string* error, int) {
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() < static_cast<std::size_t>(width) * height * 4) {
        *error = "no pixels to write";
        return false;
    }
    // Image files list rows from the top down; the frame buffer's alpha says nothing about
    // the picture, so a screenshot is opaque RGB. The rows are turned over and packed to RGB
    // where they lie, so the picture is held only once.
    const std::size_t w = static_cast<std::size_t>(width);
    std::uint8_t* data = rgbaBottomUp.data();
    for (int row = 0; row < height / 2; ++row) {
        std::swap_ranges(data + w * 4 * row, data + w * 4 * (row + 1),
                         data + w * 4 * (height - 1 - row));
    }
    for (std::size_t i = 0, n = w * height; i < n; ++i) {
        data[i * 3] = data[i * 4];
        data[i * 3 + 1] = data[i * 4 + 1];
        data[i * 3 + 2] = data[i * 4 + 2];
    }
    stbi_write_png_compression_level = 1;
    stbi_write_force_png_filter = 1;  // "sub": trying all five filters on every row is slow
    if (stbi_write_png(path.c_str(), width, height, 3, data, static_cast<int>(w * 3)) == 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
#else
namespace {

// A band of the picture's rows, deflated on its own thread into a run of the one compressed
// stream: every band but the last ends on a byte boundary with no final block, so the runs
// follow each other as they are. Its own check sums travel with it: the stream's (of the rows
// as filtered) and the IDAT chunk's (of the chunk's type and the band's bytes).
struct PngBand {
    int firstRow = 0;  // from the top
    int rows = 0;
    bool last = false;
    std::unique_ptr<std::uint8_t[]> bytes;  // written, not cleared: only what is used is touched
    std::size_t size = 0;
    uLong adler = 0;
    uLong crc = 0;
    bool ok = false;
};

void DeflateBand(const std::uint8_t* rgbaBottomUp, int width, int height, PngBand& band) {
    z_stream z{};
    // The lightest compression: a screenshot is written once, and stronger levels cost
    // several times the time for a file a little smaller.
    if (deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t rowBytes = 1 + w * 3;
    // Room for the band stored, with each row's flush and the stream's header beside it.
    const std::size_t room =
        deflateBound(&z, static_cast<uLong>(rowBytes * band.rows)) + 16 + band.rows * 8;
    band.bytes.reset(new std::uint8_t[room]);
    std::size_t start = 0;
    if (band.firstRow == 0) {
        band.bytes[0] = 0x78;  // deflate with a 32 KB window, the fastest level
        band.bytes[1] = 0x01;
        start = 2;
    }
    z.next_out = band.bytes.get() + start;
    z.avail_out = static_cast<uInt>(room - start);
    std::vector<std::uint8_t> line(rowBytes);
    band.adler = adler32(0, nullptr, 0);
    bool ok = true;
    for (int r = 0; r < band.rows && ok; ++r) {
        // Top-down rows from the bottom-up buffer, RGB with the "sub" filter: each byte less
        // the one of the pixel to its left.
        const std::uint8_t* src = rgbaBottomUp + w * 4 * (height - 1 - (band.firstRow + r));
        line[0] = 1;
        std::uint8_t left[3] = {0, 0, 0};
        for (std::size_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = src[x * 4 + c];
                line[1 + x * 3 + c] = static_cast<std::uint8_t>(v - left[c]);
                left[c] = v;
            }
        }
        band.adler = adler32(band.adler, line.data(), static_cast<uInt>(rowBytes));
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const bool end = r + 1 == band.rows;
        const int flush = !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        const int result = deflate(&z, flush);
        ok = z.avail_in == 0 && (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK);
    }
    band.size = room - z.avail_out;
    deflateEnd(&z);
    if (!ok) return;
    band.crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>("IDAT"), 4);
    band.crc = crc32(band.crc, band.bytes.get(), static_cast<uInt>(band.size));
    band.ok = true;
}

// Cores this process may run on, at most `most`.
int CoresForUs(int most) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
    return std::clamp(CPU_COUNT(&cpus), 1, most);
}

void PutBigEndian(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// One chunk: its length, type, data and the check sum of type and data (`crc`, when the data's
// is already known).
bool PutChunk(std::FILE* file, const char* type, const std::uint8_t* data, std::size_t size,
              std::optional<uLong> crc = std::nullopt) {
    std::uint8_t head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    if (!crc) {
        crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), 4);
        if (size > 0) crc = crc32(*crc, data, static_cast<uInt>(size));
    }
    std::uint8_t tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(*crc));
    return std::fwrite(head, 1, 8, file) == 8 &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              std::vector<std::uint8_t> rgbaBottomUp, std::string* error, int bands) {
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() < static_cast<std::size_t>(width) * height * 4) {
        *error = "no pixels to write";
        return false;
    }
    // Image files list rows from the top down; the frame buffer's alpha says nothing about
    // the picture, so a screenshot is opaque RGB. The rows are filtered and deflated in bands,
    // one a core (the rasteriser's threads are idle by now), each band an IDAT chunk of its
    // own: level 0's first picture is written in 7 ms on two cores, where one thread with a
    // general image writer took 27.
    constexpr int kLeastRowsABand = 32;
    bands = bands > 0 ? std::min(bands, height)
                      : std::clamp(height / kLeastRowsABand, 1, CoresForUs(4));
    std::vector<PngBand> parts(static_cast<std::size_t>(bands));
    for (int i = 0; i < bands; ++i) {
        parts[i].firstRow = height * i / bands;
        parts[i].rows = height * (i + 1) / bands - parts[i].firstRow;
        parts[i].last = i + 1 == bands;
    }
    const std::uint8_t* pixels = rgbaBottomUp.data();
    std::vector<std::thread> helpers;
    for (int i = 1; i < bands; ++i) {
        try {
            helpers.emplace_back(DeflateBand, pixels, width, height, std::ref(parts[i]));
        } catch (const std::system_error&) {
            DeflateBand(pixels, width, height, parts[i]);  // no thread to be had: here, then
        }
    }
    DeflateBand(pixels, width, height, parts[0]);
    for (std::thread& t : helpers) t.join();
    uLong adler = adler32(0, nullptr, 0);
    for (const PngBand& band : parts) {
        if (!band.ok) {
            *error = "the picture could not be compressed";
            return false;
        }
        const auto length = static_cast<z_off_t>(band.rows) * (1 + 3 * static_cast<z_off_t>(width));
        adler = adler32_combine(adler, band.adler, length);
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t header[13] = {};
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB
    std::uint8_t sum[4];
    PutBigEndian(sum, static_cast<std::uint32_t>(adler));
    bool ok = std::fwrite(kSignature, 1, 8, file) == 8 && PutChunk(file, "IHDR", header, 13);
    for (const PngBand& band : parts) {
        ok = ok && PutChunk(file, "IDAT", band.bytes.get(), band.size, band.crc);
    }
    ok = ok && PutChunk(file, "IDAT", sum, 4) && PutChunk(file, "IEND", nullptr, 0);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}
#endif

}  // namespace frontend
