#pragma once
// One error policy for the whole application: every exception it throws is an ErreurMetier (or derives
// from it) carrying the French sentence to show. They are thrown below and caught at the screen
// boundary, which shows message() in the red bar; logs keep their own plain diagnostic form
// (journal::erreur).

#include <QString>

#include <optional>
#include <stdexcept>

// The kind of a failure as a person meets it; the screens choose what to say from it, never from the
// text (platform/echec.h reads it from any exception).
enum class GenreEchec {
    refus,              // a rule or a right said no: the exception's sentence says why
    caisseVerrouillee,  // the register is being closed: nothing stored, the sentence says so
    injoignable,        // the server could not be reached or the link to it broke
    baseDeDonnees,      // the server refused or failed the statement: its words are for the log
    inattendue,         // an exception that is not one of ours
};

class ErreurMetier : public std::runtime_error {
public:
    // `titre` heads the warning that shows it; "Erreur" when the exception has none of its own.
    explicit ErreurMetier(const QString& message, const QString& titre = {})
        : std::runtime_error(message.toStdString()), message_(message), titre_(titre) {}
    const QString& message() const { return message_; }
    const QString& titre() const { return titre_; }
    virtual GenreEchec genreEchec() const { return GenreEchec::refus; }

private:
    QString message_;
    QString titre_;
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
