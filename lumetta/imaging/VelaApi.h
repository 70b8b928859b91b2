#pragma once

// Interfaces of the picture-processing component: a factory hands out
// processors, each of which turns a 24-bit picture (3 bytes per pixel, blue,
// green, red, rows top-down, rows padded to a multiple of 4 bytes) into
// another picture. Objects are released through their own Release().

namespace vela::api {

namespace processor {

class IVelaProcessor {
public:
    // Configures the processor; on rejection the processor is reset.
    virtual bool Init(int inputExponent, int outputExponent, int top, int left, int width,
                      int height, unsigned char mode, int sharpness, int noise, int bandFrom,
                      int bandTo) = 0;
    // Drops the configuration and the pictures held; with freeMemory the
    // buffers are returned to the system, otherwise they are kept for reuse.
    virtual void Destroy(bool freeMemory) = 0;
    // Ends the processor's life (the pointer is invalid afterwards).
    virtual void Release() = 0;
    // Copies one of the two output rows held after ProcessRowPair.
    virtual bool GetRow(int outputRow, unsigned char* destination) = 0;
    // Sets the padded source picture; the bytes are not copied.
    virtual bool SetSource(int width, int height, int stride, const unsigned char* bytes) = 0;
    // Produces the two output rows starting at an even output row.
    virtual bool ProcessRowPair(int outputRow) = 0;
    // Produces the whole picture into a buffer owned by the processor.
    virtual const unsigned char* ProcessAll() = 0;
    // Produces the whole picture into the caller's buffer.
    virtual bool ProcessInto(int outputWidth, int outputHeight, int outputStride, int outputSize,
                             unsigned char* destination) = 0;
    virtual int GetBorder() const = 0;
    virtual bool Validate() const = 0;
    virtual bool ComputeGradients() = 0;
    virtual void Reset() = 0;

protected:
    virtual ~IVelaProcessor() = default;
};

}  // namespace processor

namespace _factory {

class IFactory {
public:
    // A processor for the pair of scales, or nullptr when none fits.
    virtual processor::IVelaProcessor* Create(int inputScale, int outputScale) = 0;
    virtual void Release() = 0;

protected:
    virtual ~IFactory() = default;
};

}  // namespace _factory

// Deleter for std::unique_ptr that hands an object back through Release().
struct ReleaseDeleter {
    template <typename T>
    void operator()(T* object) const {
        object->Release();
    }
};

}  // namespace vela::api
