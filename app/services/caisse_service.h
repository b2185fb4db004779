#pragma once
// The register service: a light object over the shared DatabaseService, without state of its own.
// It owns the register lock read that every money operation makes before it writes: while a register
// is being closed (lock younger than 30 minutes by the server's clock) its money stands still.

#include "models/arret_caisse.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class DatabaseService;

// Raised by a money operation whose register is being closed; nothing of the operation is stored.
// Not an ErreurMetier: the screens catch it apart and show `message` in its "Caisse verrouillée" dialog.
class CaisseVerrouilleeException : public std::exception {
public:
    explicit CaisseVerrouilleeException(QString texte) : message(std::move(texte)), utf8_(message.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    QString message;

private:
    QByteArray utf8_;
};

class CaisseService {
public:
    explicit CaisseService(DatabaseService& db) : db_(db) {}

    // The lock text of a register being closed, or nothing when it is free (or when no register is
    // given: nothing is read then). A failing read is logged and answers nothing.
    std::optional<QString> caisseVerrouilleeMessage(std::optional<qint64> caisseId);
    // Raises CaisseVerrouilleeException when caisseVerrouilleeMessage gives a text.
    void exigerCaisseLibre(std::optional<qint64> caisseId);

    // --- Closing records
    static constexpr int kMaxHistorique = 100;
    // Active closings created from du through au (whole days), newest first, at most 100. `recherche`
    // matches the stored agent name or the creating user's family name ("%" and "_" act as wildcards).
    // A failing read is logged and gives an empty list.
    QList<ArretHistorique> getHistorique(const QString& recherche, std::optional<qint64> caisseId, const QDate& du,
                                         const QDate& au);
    // One closing whatever its status; nothing when there is no such row or the read fails.
    std::optional<ArretHistorique> getArretHistoriqueParId(qint64 id);

private:
    DatabaseService& db_;
};
