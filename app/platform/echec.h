#pragma once
// A failure as it reaches a screen, read once from the exception where the work ended: its kind, the
// title of the warning that shows it, the sentence a person can act on, and the whole text for the log.
// The screens choose what to say from the kind (and, for their own refusals, from the exception's
// type through `est<E>()`), never from the text.
//
//   const Echec e = Echec::depuis(ex);
//   if (e.genre == GenreEchec::injoignable) …
//   avertir(this, e.titre, e.texte(QStringLiteral("Erreur lors de l'enregistrement")));

#include "platform/db_types.h"
#include "platform/erreurs.h"

#include <QString>

#include <exception>

struct Echec {
    GenreEchec genre = GenreEchec::inattendue;
    // The warning's title: the exception's own ("Caisse verrouillée", "Plafond dépassé"), else "Erreur".
    QString titre = QStringLiteral("Erreur");
    // What a person can act on: a refusal's or a lock's own sentence; empty for a failure of the server
    // or of the code, for which the screen says its own sentence.
    QString phrase;
    // The exception's whole text (the server's words, with its number): for the log only.
    QString journal;
    // The server's error number for a failure of the database (1146: a table is missing), else 0.
    unsigned code = 0;
    // The exception itself, so that a screen can tell one of its service's refusals by its type.
    std::exception_ptr exception;

    static Echec depuis(const std::exception& e, std::exception_ptr ex = {}) {
        Echec r;
        r.exception = ex;
        r.journal = texteErreur(e);
        const auto* m = dynamic_cast<const ErreurMetier*>(&e);
        if (!m) return r;
        r.genre = m->genreEchec();
        if (!m->titre().isEmpty()) r.titre = m->titre();
        if (r.estRefus()) r.phrase = m->message();
        if (const auto* d = dynamic_cast<const DbErreur*>(&e)) r.code = d->code();
        return r;
    }
    // The exception being handled, inside a catch block.
    static Echec courante() {
        const std::exception_ptr ex = std::current_exception();
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            return depuis(e, ex);
        } catch (...) {
            Echec r;
            r.exception = ex;
            r.journal = QStringLiteral("exception inconnue");
            return r;
        }
    }

    // A refusal the service explains (a rule, a right, the register's lock): its sentence is shown.
    bool estRefus() const { return genre == GenreEchec::refus || genre == GenreEchec::caisseVerrouillee; }
    bool estInjoignable() const { return genre == GenreEchec::injoignable; }
    // True when the failure was thrown as an E (or one derived from it).
    template <class E>
    bool est() const {
        if (!exception) return false;
        try {
            std::rethrow_exception(exception);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // What a screen says: the sentence a person can act on, else `sinon`, the screen's own sentence.
    QString texte(const QString& sinon) const { return phrase.isEmpty() ? sinon : phrase; }
    // The same, a lost link said as "Serveur injoignable : <quoi>." (a write the link took with it).
    QString texte(const QString& sinon, const QString& quoi) const {
        if (estInjoignable()) return QStringLiteral("Serveur injoignable : ") + quoi + QStringLiteral(".");
        return texte(sinon);
    }
};
