#pragma once
// The packaging and pallet types page: the rows of `emballages` split into two tabs, each type with
// its value, its active flag and, for packaging, whether it may go out to customers. Whoever opens the
// page may add, change, switch and delete types.

#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"

#include <QPointer>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

// One tab's list: its header with the add button, the empty text or the cards.
class ListeEmballages : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> ajouter;
        std::function<void(const Emballage&)> modifier;
        std::function<void(const Emballage&)> supprimer;
        std::function<void(const Emballage&)> basculerLivrable;  // packaging only
    };
    ListeEmballages(const QString& genre, Actions actions, QWidget* parent = nullptr);
    void definir(const QList<Emballage>& types);
    const QString& genre() const { return genre_; }

private:
    QString genre_;
    Actions actions_;
    QVBoxLayout* liste_;
};

class EmballagesTab : public QWidget {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    // A save's outcome: done, or not with the service's refusal (empty when it gave none).
    using FiniSauver = std::function<void(bool ok, const QString& refus)>;
    using Sauver = std::function<void(const Emballage&, FiniSauver)>;
    using Supprimer = std::function<void(qint64, Fini)>;

    EmballagesTab(QList<Emballage>* types, Sauver sauver, Supprimer supprimer, QWidget* parent = nullptr);
    // Draws the two lists again from the page's list.
    void rafraichir();

    void ouvrirFormulaire(const QString& genre, std::optional<Emballage> type = std::nullopt);
    void confirmerSuppression(const Emballage& type);
    void toggleLivrable(const Emballage& type);

    static QList<Emballage> emballages(const QList<Emballage>& tous);
    static QList<Emballage> palettes(const QList<Emballage>& tous);
    BarreOnglets* onglets() const { return onglets_; }
    ListeEmballages* liste(int index) const { return index == 0 ? emballages_ : palettes_; }

private:
    QList<Emballage>* types_;
    Sauver sauver_;
    Supprimer supprimer_;
    BarreOnglets* onglets_;
    QStackedWidget* pile_;
    ListeEmballages* emballages_;
    ListeEmballages* palettes_;
};

class EmballagesScreen : public EcranParametres {
    Q_OBJECT
public:
    EmballagesScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                     QWidget* parent = nullptr);
    EmballagesTab* onglet() const { return onglet_; }
    const QList<Emballage>& types() const { return types_; }

protected:
    void charger() override;

private:
    QList<Emballage> types_;
    bool dejaLu_ = false;  // one read succeeded: a failed one keeps its list
    QPointer<EmballagesTab> onglet_;
};
