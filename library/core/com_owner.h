// The one owner type for COM objects (Direct3D, D3DX, DirectInput, DirectSound, DirectShow,
// AVIFile, DirectPlay): it holds one reference and releases it exactly once, so no subsystem writes
// its own Release pairs. Header-only and free of Windows headers, so it builds and is tested
// natively too.
#pragma once

#include <utility>

template <typename T>
class ComOwner {
public:
    ComOwner() = default;
    // Takes over a reference the caller already holds (as COM factory functions hand them out).
    explicit ComOwner(T* object) : object(object) {}
    ComOwner(const ComOwner&) = delete;
    ComOwner& operator=(const ComOwner&) = delete;
    ComOwner(ComOwner&& other) noexcept : object(other.Detach()) {}
    ComOwner& operator=(ComOwner&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    ~ComOwner() { Reset(); }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    // Releases what is held and returns the slot for a factory's out-parameter:
    // `device->CreateTexture(..., texture.Receive(), nullptr)`.
    T** Receive() {
        Reset();
        return &object;
    }

    // Releases what is held (if anything) and takes over `replacement`.
    void Reset(T* replacement = nullptr) {
        T* old = object;
        object = replacement;
        if (old) old->Release();
    }

    // Gives the reference back to the caller without releasing it.
    T* Detach() { return std::exchange(object, nullptr); }

private:
    T* object = nullptr;
};
