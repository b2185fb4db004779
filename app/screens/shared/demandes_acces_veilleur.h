#pragma once
// The access-request watcher that wraps every page of the main page, and the decision dialog it (and
// the pairing tab) opens. Every 10 seconds, for a signed-in user holding the pairing right while the
// database is connected, it reads the five newest pending requests and offers the oldest one it has
// not shown yet; each request is offered once per watcher, one dialog at a time. A server whose schema
// has no request table stops it for good.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "services/commun/credentials_service.h"
#include "services/auth/demande_acces_service.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class DatabaseService;
class Indicateur;
class QLabel;
class QPushButton;
class QTimer;
class SessionUtilisateur;

// What a decision needs: the shared connection, the deciding user and this post's password places.
struct ContexteDecision {
    DatabaseService* db = nullptr;
    const SessionUtilisateur* session = nullptr;
    CredentialsService credentials;
};

// A phone for "android", a computer for anything else.
icones::Glyphe iconePlateforme(const QString& plateforme);
// "Téléphone Android", "PC Windows", "Appareil" when empty, else as stored.
QString libellePlateforme(const QString& plateforme);
// The signed-in user's full name, else "Utilisateur N° <id>" ("?" without a user).
QString decideur(const SessionUtilisateur* session);

class DialogDecision : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogDecision(QWidget* contexte, ContexteDecision ctx, DemandeAcces demande, bool depuisAlerte);

    void decider(bool accepter);
    bool occupe() const { return occupe_; }
    QString erreur() const { return erreur_; }
    const DemandeAcces& demande() const { return demande_; }

private:
    void definirOccupe(bool oui);

    ContexteDecision ctx_;
    DemandeAcces demande_;
    QPointer<QWidget> ouvreur_;
    QLabel* erreurLabel_;
    QPushButton* plusTard_;
    QPushButton* refuser_;
    QPushButton* accepter_;
    Indicateur* spin_;
    bool occupe_ = false;
    QString erreur_;
};

// Opens the decision dialog (a tap outside does not close it); `fini` gets true once the request was
// accepted or refused, false when the dialog was closed without a decision.
DialogDecision* afficherDecisionDemandeAcces(QWidget* contexte, const ContexteDecision& ctx,
                                             const DemandeAcces& demande, bool depuisAlerte = false,
                                             std::function<void(bool)> fini = {});

class DemandesAccesVeilleur : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalleMs = 10000;
    static constexpr int kLimite = 5;

    DemandesAccesVeilleur(QWidget* enfant, ContexteDecision ctx, int intervalleMs = kIntervalleMs,
                          QWidget* parent = nullptr);

    // One check (the timer's tick).
    void verifier();
    bool actif() const;
    bool dialogueOuvert() const { return dialogueOuvert_; }
    const QSet<qint64>& dejaMontrees() const { return montrees_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    ContexteDecision ctx_;
    QTimer* timer_;
    bool verification_ = false;
    bool dialogueOuvert_ = false;
    bool arrete_ = false;
    QSet<qint64> montrees_;
};
