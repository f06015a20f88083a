// What the framework, canvas and control tests share: a message pump that
// runs until something happened, and textures made from small pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "resource_fixtures.h"

// Dispatches this thread's messages until done() holds or timeoutMs passed;
// whether done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// Dispatches the messages already waiting.
void PumpWaiting();

// A texture of the pool holding picture (premultiplied as textures are).
unsigned MakeTexture(const RgbaPicture& picture);

// A width x height picture of one straight colour (0xAARRGGBB).
RgbaPicture SolidPicture(int width, int height, uint32_t colour);
