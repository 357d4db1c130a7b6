// Owner of one COM interface reference: Release on destruction, move-only, with query helpers.
#pragma once

#include <unknwn.h>

#include <utility>

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : ptr_(other.detach()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            ptr_ = other.detach();
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    // Takes a reference the caller already owns.
    static ComPtr Attach(T* ptr)
    {
        ComPtr result;
        result.ptr_ = ptr;
        return result;
    }
    // Adds a reference of its own.
    static ComPtr Copy(T* ptr)
    {
        if (ptr)
            ptr->AddRef();
        return Attach(ptr);
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    T* detach()
    {
        T* ptr = ptr_;
        ptr_ = nullptr;
        return ptr;
    }
    void reset()
    {
        if (ptr_) {
            T* ptr = ptr_;
            ptr_ = nullptr;
            ptr->Release();
        }
    }
    T** put()
    {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    // May be null when the object does not implement U.
    template <typename U>
    ComPtr<U> try_query() const
    {
        ComPtr<U> result;
        if (ptr_)
            ptr_->QueryInterface(__uuidof(U), result.put_void());
        return result;
    }

private:
    T* ptr_ = nullptr;
};
