#pragma once
// What a capture produced, shared by the capture window and the review window:
// the review lays itself out by it.

constexpr int CAPTURE_VIDEO = 1201, CAPTURE_PHOTO = 1202, CAPTURE_BURST = 1203;
