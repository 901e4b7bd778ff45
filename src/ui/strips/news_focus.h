#pragma once

#include <QObject>

#include <optional>

// How a click on a headline in a strip asks the drop-down news list to show it: a one-shot
// request that the list scrolls to and flashes. Each request carries a fresh token, so
// clicking the same headline twice acts twice; the list remembers the last token it handled
// and ignores a request it has already served.
class NewsFocus : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        // The headline's index in the engine's published headline lists, not its position in
        // any filtered view of them.
        int masterIndex = 0;
        // The counter's value when the request was made.
        int token = 0;

        friend bool operator==(const Request &, const Request &) = default;
    };

    explicit NewsFocus(QObject *parent = nullptr);
    ~NewsFocus() override;

    // The program's instance; created on first use, alive for the rest of the process. Main
    // thread only.
    static NewsFocus &shared();

    // The last request; none before the first. It stays until the next one replaces it.
    std::optional<Request> request() const { return m_request; }
    // The token of the last request; 0 before the first.
    int counter() const { return m_counter; }

    // Asks for the headline at `masterIndex` with the next token.
    void focus(int masterIndex);

Q_SIGNALS:
    void requestChanged();

private:
    std::optional<Request> m_request;
    int m_counter = 0;
};
