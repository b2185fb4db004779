#pragma once
// One error policy for the whole application: every exception it throws is an ErreurMetier (or derives
// from it) carrying the French sentence to show. They are thrown below and caught at the screen
// boundary, which shows message() in the red bar; logs keep their own plain diagnostic form
// (journal::erreur).

#include <QString>

#include <optional>
#include <stdexcept>

class ErreurMetier : public std::runtime_error {
public:
    explicit ErreurMetier(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text to show for any exception caught at a boundary.
inline QString texteErreur(const std::exception& e) {
    if (const auto* m = dynamic_cast<const ErreurMetier*>(&e)) return m->message();
    return QString::fromUtf8(e.what());
}

// A read that answers nothing tells why through `raison` when the caller asks for it.
inline std::nullopt_t sansValeur(QString* raison, const QString& pourquoi) {
    if (raison) *raison = pourquoi;
    return std::nullopt;
}
