/*
 * Paints an ad view into an ImGui draw list, as a banner inside a given rectangle or as a card
 * over the whole window. Draw is the entry point: it returns early when no fonts are loaded, which
 * the font lookup relies on, and then picks the layout from the view's full-screen flag. Pixel
 * measures are multiplied by the scale, and every colour passes through one helper that applies
 * the overall alpha, so an ad fades as a unit. Nothing is kept between calls.
 */
#include "frontend/window/AdRenderer.h"

#include <imgui.h>

#include <algorithm>

namespace frontend {
namespace {

unsigned Color(const engine::Vec4& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// Scales only the red, green and blue parts; the colour's own alpha passes through, so darker
// shades stay as opaque as the original.
unsigned Shade(const engine::Vec4& c, float factor, float alpha) {
    return Color(engine::Vec4(c.r * factor, c.g * factor, c.b * factor, c.a), alpha);
}

}  // namespace

ImFont* AdRenderer::FontFor(float pixels) const {
    for (const auto& [size, font] : fonts_) {
        // Takes the first font in list order that is at least 95% of the wanted size, so a 19
        // pixel font serves a request for 20. If none is large enough, the last one is used and
        // scaled up. The list must not be empty.
        if (size >= pixels * 0.95f) return font;
    }
    return fonts_.back().second;
}

void AdRenderer::Draw(ImDrawList& list, const adsdk::AdView& view, const PixelRect& r,
                      engine::Vec2 window, float alpha, float scale) const {
    if (fonts_.empty()) return;
    if (view.fullScreen) {
        // The banner rectangle is not passed on, since the full-screen card is placed from the
        // window size alone.
        DrawFullScreen(list, view, window, alpha, scale);
    } else {
        DrawBanner(list, view, r, window, alpha, scale);
    }
}

void AdRenderer::DrawBanner(ImDrawList& list, const adsdk::AdView& view, const PixelRect& r,
                            engine::Vec2 window, float alpha, float scale) const {
    const adsdk::AdCard& card = view.card;
    // ImGui's y runs down; a full-width banner is cut to the window.
    const ImVec2 a(std::max(r.min.x, 0.0f), window.y - r.max.y);
    // The rectangle's y runs up, so its top edge gives the smaller ImGui y. In a window 720 high,
    // a banner from 0 to 50 is drawn from 670 to 720. Only the left and right edges are clipped.
    const ImVec2 b(std::min(r.max.x, window.x), window.y - r.min.y);
    const float w = b.x - a.x;
    const float h = b.y - a.y;
    // A banner wholly off to one side has no width left after clipping and is skipped.
    if (w <= 0.0f || h <= 0.0f) return;
    // The shape chooses the layout: 300 by 250 is tall because 250 exceeds 150, while 320 by 50 is
    // a strip because 50 is below 160.
    const bool tall = h > w * 0.5f;
    const float rounding = tall ? 8.0f * scale : 0.0f;
    list.AddRectFilled(ImVec2(a.x + 3 * scale, a.y + 4 * scale),
                       ImVec2(b.x + 3 * scale, b.y + 4 * scale), Color({0, 0, 0, 0.35f}, alpha),
                       rounding);
    // Corners go clockwise from the top left, so the full background colour is at the top and
    // fades to 60% brightness at the foot.
    list.AddRectFilledMultiColor(a, b, Color(card.background, alpha), Color(card.background, alpha),
                                 Shade(card.background, 0.6f, alpha),
                                 Shade(card.background, 0.6f, alpha));
    list.AddRect(a, b, Color(card.accent, alpha), rounding, 0, 2.0f * scale);

    // The "Ad" mark in the corner, as every ad carries one.
    const float markPx = 12.0f * scale;
    ImFont* markFont = FontFor(markPx);
    const ImVec2 markSize = markFont->CalcTextSizeA(markPx, 1e9f, 0.0f, "Ad");
    const ImVec2 markA(a.x + 4 * scale, a.y + 4 * scale);
    list.AddRectFilled(markA,
                       ImVec2(markA.x + markSize.x + 8 * scale, markA.y + markSize.y + 2 * scale),
                       Color(card.accent, alpha), 3.0f * scale);
    list.AddText(markFont, markPx, ImVec2(markA.x + 4 * scale, markA.y + 1 * scale),
                 Color({0.05f, 0.05f, 0.05f, 1}, alpha), "Ad");

    const float pad = 10.0f * scale;
    if (tall) {
        // Medium rectangle: title, body, call to action at the foot.
        const float titlePx = 22.0f * scale;
        const float bodyPx = 16.0f * scale;
        const float inner = w - 2 * pad;
        list.AddText(FontFor(titlePx), titlePx, ImVec2(a.x + pad, a.y + 30 * scale),
                     Color(card.text, alpha), card.title.c_str(), nullptr, inner);
        // The body starts 2.4 title heights below the title's top, leaving room for a title that
        // wraps onto a second line.
        list.AddText(FontFor(bodyPx), bodyPx, ImVec2(a.x + pad, a.y + 30 * scale + titlePx * 2.4f),
                     Shade(card.text, 0.85f, alpha), card.body.c_str(), nullptr, inner);
        const ImVec2 ca(a.x + pad, b.y - pad - 40 * scale);
        const ImVec2 cb(b.x - pad, b.y - pad);
        // The radius is half the button's height of 40, which gives it fully rounded ends.
        list.AddRectFilled(ca, cb, Color(card.accent, alpha), 20 * scale);
        const float ctaPx = 18.0f * scale;
        const ImVec2 ts =
            FontFor(ctaPx)->CalcTextSizeA(ctaPx, 1e9f, 0.0f, card.callToAction.c_str());
        list.AddText(FontFor(ctaPx), ctaPx,
                     ImVec2((ca.x + cb.x - ts.x) * 0.5f, (ca.y + cb.y - ts.y) * 0.5f),
                     Color({0.05f, 0.05f, 0.05f, 1}, alpha), card.callToAction.c_str());
        return;
    }
    // Strip: title and body on one line, the call to action on the right.
    const float titlePx = std::min(h * 0.42f, 22.0f * scale);
    const float bodyPx = std::min(h * 0.3f, 15.0f * scale);
    // The mark's box ends 12 scaled pixels plus its text width from the left edge, so the text
    // begins 8 beyond it.
    const float left = a.x + markSize.x + 20 * scale;
    list.AddText(FontFor(titlePx), titlePx, ImVec2(left, a.y + h * 0.12f), Color(card.text, alpha),
                 card.title.c_str());
    list.AddText(FontFor(bodyPx), bodyPx, ImVec2(left, a.y + h * 0.56f),
                 Shade(card.text, 0.8f, alpha), card.body.c_str());
    const float ctaPx = std::min(h * 0.36f, 18.0f * scale);
    const ImVec2 ts = FontFor(ctaPx)->CalcTextSizeA(ctaPx, 1e9f, 0.0f, card.callToAction.c_str());
    const ImVec2 cb(b.x - pad, b.y - h * 0.18f);
    // The button grows leftwards from the right padding to fit its label, with 14 scaled pixels on
    // each side, and covers the middle 64% of the height.
    const ImVec2 ca(cb.x - ts.x - 28 * scale, a.y + h * 0.18f);
    list.AddRectFilled(ca, cb, Color(card.accent, alpha), h * 0.3f);
    list.AddText(FontFor(ctaPx), ctaPx,
                 ImVec2((ca.x + cb.x - ts.x) * 0.5f, (ca.y + cb.y - ts.y) * 0.5f),
                 Color({0.05f, 0.05f, 0.05f, 1}, alpha), card.callToAction.c_str());
}

void AdRenderer::DrawFullScreen(ImDrawList& list, const adsdk::AdView& view, engine::Vec2 window,
                                float alpha, float scale) const {
    const adsdk::AdCard& card = view.card;
    list.AddRectFilled(ImVec2(0, 0), ImVec2(window.x, window.y), Color({0, 0, 0, 0.82f}, alpha));
    // The card in the middle; the overlay's buttons sit on it at fixed offsets from the centre.
    const ImVec2 c(window.x * 0.5f, window.y * 0.5f);
    // These are half sizes, so the card measures 760 by 440 at scale 1. It is not clipped to the
    // window.
    const ImVec2 half(380 * scale, 220 * scale);
    const ImVec2 a(c.x - half.x, c.y - half.y);
    const ImVec2 b(c.x + half.x, c.y + half.y);
    const float rounding = 14 * scale;
    list.AddRectFilledMultiColor(a, b, Color(card.background, alpha), Color(card.background, alpha),
                                 Shade(card.background, 0.55f, alpha),
                                 Shade(card.background, 0.55f, alpha));
    list.AddRect(a, b, Color(card.accent, alpha), rounding, 0, 3 * scale);
    list.AddRectFilled(a, ImVec2(b.x, a.y + 8 * scale), Color(card.accent, alpha));

    const float markPx = 16 * scale;
    list.AddText(FontFor(markPx), markPx, ImVec2(a.x + 20 * scale, a.y + 20 * scale),
                 Color(card.accent, alpha),
                 view.format == adsdk::AdFormat::Interstitial ? "Ad" : "Rewarded ad");
    const float titlePx = 44 * scale;
    const float bodyPx = 24 * scale;
    // Leaves a margin of 40 on both sides: 760 less 80 gives a wrap width of 680 at scale 1.
    const float inner = 2 * half.x - 80 * scale;
    list.AddText(FontFor(titlePx), titlePx, ImVec2(a.x + 40 * scale, a.y + 60 * scale),
                 Color(card.text, alpha), card.title.c_str(), nullptr, inner);
    list.AddText(FontFor(bodyPx), bodyPx, ImVec2(a.x + 40 * scale, a.y + 140 * scale),
                 Shade(card.text, 0.85f, alpha), card.body.c_str(), nullptr, inner);
    if (!view.badge.empty()) {
        const float px = 22 * scale;
        // The badge is measured first so that it can be centred on the card.
        const ImVec2 ts = FontFor(px)->CalcTextSizeA(px, 1e9f, 0.0f, view.badge.c_str());
        list.AddText(FontFor(px), px, ImVec2(c.x - ts.x * 0.5f, b.y - 50 * scale),
                     Color(card.text, alpha), view.badge.c_str());
    }
}

}  // namespace frontend
