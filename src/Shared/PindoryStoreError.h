#pragma once

#include <exception>

namespace pindory {

// Raised when a stored note row cannot be turned back into a Note.
class PindoryStoreError : public std::exception {
public:
    enum class Case { invalidNoteRecord };

    explicit PindoryStoreError(Case c = Case::invalidNoteRecord) : m_case(c) {}
    Case errorCase() const { return m_case; }
    const char* what() const noexcept override { return "PindoryStoreError.invalidNoteRecord"; }
    bool operator==(const PindoryStoreError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

} // namespace pindory
