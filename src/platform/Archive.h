#pragma once
// A byte archive for objects that save and load themselves: little-endian
// integers appended when storing, read back in the same order when loading.
// A read past the end yields 0 and marks the archive as failed instead of
// reading outside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Document;

class Archive {
public:
    enum Mode { Store, Load };

    // A storing archive that collects bytes.
    explicit Archive(Document* document = nullptr) : document_(document) {}
    // A loading archive over saved bytes.
    Archive(std::vector<std::uint8_t> bytes, Document* document)
        : mode_(Load), bytes_(std::move(bytes)), document_(document) {}

    bool IsStoring() const { return mode_ == Store; }
    bool IsLoading() const { return mode_ == Load; }
    Document* GetDocument() const { return document_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    bool Failed() const { return failed_; }

    template <class T>
    Archive& operator<<(T value) {
        static_assert(std::is_integral_v<T>);
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
        return *this;
    }

    template <class T>
    Archive& operator>>(T& value) {
        static_assert(std::is_integral_v<T>);
        value = T{};
        if (bytes_.size() - readPos_ < sizeof(T) || readPos_ > bytes_.size()) {
            failed_ = true;
            return *this;
        }
        std::memcpy(&value, bytes_.data() + readPos_, sizeof(T));
        readPos_ += sizeof(T);
        return *this;
    }

private:
    Mode mode_ = Store;
    std::vector<std::uint8_t> bytes_;
    std::size_t readPos_ = 0;
    Document* document_ = nullptr;
    bool failed_ = false;
};

}  // namespace platform
