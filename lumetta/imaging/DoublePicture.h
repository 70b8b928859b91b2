#pragma once

// Doubles a 24-bit picture (3 bytes per pixel, blue, green, red, rows
// top-down) with the edge-directed doubler. A stride of 0 stands for 3 x
// width rounded up to a multiple of 4. Returns false, leaving the output
// untouched, on bad sizes, strides or buffers, or when memory runs out.
bool DoublePicture(int width, int height, int sourceStride, int sourceSize,
                   const unsigned char* source, int outputWidth, int outputHeight, int outputStride,
                   int outputSize, unsigned char* output);

// The same, with the rows shared out in bands among `threads` threads.
bool DoublePictureInBands(int width, int height, int sourceStride, int sourceSize,
                          const unsigned char* source, int outputWidth, int outputHeight,
                          int outputStride, int outputSize, unsigned char* output, int threads);
