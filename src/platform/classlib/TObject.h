#pragma once
// Root of the class-library layer's object model: a polymorphic base so that
// lists can carry arbitrary objects beside their strings and callers can test
// the kind with dynamic_cast.

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;
};
