#pragma once

#include <QString>

#include <optional>

// The outcome of a cancellation: no message on success.
struct ResultatAnnulation {
    std::optional<QString> message;
    bool succes = false;
};
