// <engine/draw.h>: each call paints through the front end as text output does, so the rows
// it drew on are marked and nothing else.
#include <engine/draw.h>

#include "platform/draw/canvas.h"
#include "platform/window/front_end_access.h"

// The lambda hands the result of canvas::clear back to paintFrame, which is how the painted rows
// get reported. It captures by reference, so it is valid only until this call returns.
void drawClear(uint32_t colour) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::clear(canvas, colour);
  });
}

// Coordinates go on as given, with no bounds check at this level.
void drawPixel(int32_t x, int32_t y, uint32_t colour) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::pixel(canvas, x, y, colour);
  });
}

void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::line(canvas, x0, y0, x1, y1, colour);
  });
}

// Takes a corner and a size, unlike drawLine, which takes two end points.
void drawRectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::rectangle(canvas, x, y, width, height, colour);
  });
}

void drawFilledRectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::filledRectangle(canvas, x, y, width, height, colour);
  });
}

// The source corner comes before the target corner, and one width and height is given, with no
// separate target size. image and options are captured by reference, not copied here.
void drawImagePart(const Image& image, int32_t sourceX, int32_t sourceY, int32_t width,
                   int32_t height, int32_t x, int32_t y, const BlitOptions& options) {
  eng::window_services::paintFrame([&](const eng::Canvas& canvas, eng::TextLayer&) {
    return eng::canvas::image(canvas, image, sourceX, sourceY, width, height, x, y, options);
  });
}
