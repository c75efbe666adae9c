// The SMTP sender: one message over SMTP with libcurl's easy interface. The
// message is plain text with CR LF line ends and the headers From, To,
// Subject, Date, Message-ID, MIME-Version and Content-Type. A login is sent
// only over TLS (STARTTLS, or smtps://), with the server's certificate
// checked. The transfer gives up after the connect and total time-outs; the
// password is never logged. Send_eMail blocks until the exchange ends; the
// panel sends through the mail queue (MMailQueue.h) on a thread of its own.
#pragma once
#include <cstddef>
#include <string>

typedef void (*MAILRESULTCALLBACK)(int ok, const char* text);

// Sends body (bodyLength bytes) from 'from' to 'to' through 'server' (a host
// name or address, "host:port", or a URL "smtp://..." or "smtps://...").
// callback (may be null) is called once after the transfer with ok 1 on
// success and libcurl's text for the outcome. Returns 0.
int Send_eMail(const char* to, const char* from, const char* server, const char* user, const char* password,
               const char* subject, const char* body, size_t bodyLength, MAILRESULTCALLBACK callback);

// The URL the server text gives: the text when it starts with "smtp://" or
// "smtps://", else "smtp://" + text.
std::string strMailURL(const char* server);
// An envelope address: "<address>", or the address unchanged when it already
// starts with "<"; CR and LF removed.
std::string strMailAddress(const char* address);
// The Subject header's value: the text without line breaks, as RFC 2047
// encoded words in ISO-8859-1 (folded) when it holds 8-bit or control bytes.
std::string strMailSubjectHeader(const char* subject);
// The whole message as sent: the headers, a blank line and the body, every
// line ending in CR LF.
std::string strMailMessage(const char* from, const char* to, const char* subject, const char* body,
                           size_t bodyLength);

// Settings of the transfer (tests): a file of trusted certificate
// authorities (empty: the system's), and the time-outs in seconds: the
// connection, the whole transfer and each answer of the server (which also
// bounds the wait for the answer to QUIT).
void vSetMailCAFile(const std::string& path);
void vSetMailTimeouts(long connectSeconds, long totalSeconds, long responseSeconds);
