#pragma once
// The transient bar at the bottom of the window: green for a success, red for a failure, orange for a
// warning that changes nothing. It carries the text alone, closes by itself after a few seconds, and a
// new bar replaces the one shown.
//
//   BarreMessage::succes(this, QStringLiteral("Produit modifié"));
//   BarreMessage::echec(this, r, QStringLiteral("Le produit n'a pas pu être modifié"));

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class BarreMessage : public QWidget {
    Q_OBJECT
public:
    enum class Genre { succes, erreur, avertissement, info };  // info: navy, a plain piece of news
    static constexpr int kDureeMs = 4000;

    // Shown over `contexte`'s window for `dureeMs`; returns the bar (owned by the window).
    static BarreMessage* afficher(QWidget* contexte, const QString& texte, Genre genre, int dureeMs = kDureeMs);
    static BarreMessage* succes(QWidget* contexte, const QString& texte) {
        return afficher(contexte, texte, Genre::succes);
    }
    static BarreMessage* erreur(QWidget* contexte, const QString& texte) {
        return afficher(contexte, texte, Genre::erreur);
    }
    static BarreMessage* avertissement(QWidget* contexte, const QString& texte) {
        return afficher(contexte, texte, Genre::avertissement);
    }
    static BarreMessage* info(QWidget* contexte, const QString& texte) {
        return afficher(contexte, texte, Genre::info);
    }
    // A failed call (a tache::Issue): the service's refusal in its own words, else the screen's
    // sentence; the server's own words never reach the bar (they are in the log).
    template <class Issue>
    static BarreMessage* echec(QWidget* contexte, const Issue& r, const QString& phrase) {
        return erreur(contexte, texteEchec(r, phrase));
    }
    // The same, a lost link said as "Serveur injoignable : <quoi>.".
    template <class Issue>
    static BarreMessage* echec(QWidget* contexte, const Issue& r, const QString& phrase, const QString& quoi) {
        return erreur(contexte, texteEchec(r, phrase, quoi));
    }
    // The bar shown over a window, if any (tests).
    static BarreMessage* courante(QWidget* fenetre);

    // A button at the end of the bar, which then takes taps; the bar closes once it ran.
    QPushButton* ajouterAction(const QString& texte, std::function<void()> action);

    QString texte() const;
    Genre genre() const { return genre_; }
    int duree() const { return duree_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    BarreMessage(QWidget* fenetre, const QString& texte, Genre genre, int dureeMs);
    void placer();

    QLabel* label_;
    Genre genre_;
    int duree_;
};
