// A fixture for tests of the HTTP server: a document directory of its own,
// the server on a free loopback port, the server's log captured, and
// clients (curl, or a socket driven in step with the poll passes) whose
// requests are served by the real poll pass in a bounded loop.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

#include "HTTPServer.h"
#include "TempDir.h"

struct HttpReply {
  int status = 0;    // from the status line, 0 when there is none
  std::string head;  // status line and headers
  std::string body;
  std::string raw;                                    // everything received
  std::string Header(const std::string& name) const;  // value or ""
  bool HasHeader(const std::string& name) const;
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();

  const std::string& Root() const { return m_root; }
  std::string Write(const std::string& rel, const std::string& content, mode_t mode = 0644);
  void Mkdir(const std::string& rel, mode_t mode = 0755);
  void Symlink(const std::string& target, const std::string& rel);

  bool Start(HTTPCALLBACK hook = nullptr);
  int Port() const { return m_port; }
  std::string Url(const std::string& path) const;

  // One pass of the system loop (which polls the server).
  static void Pass();
  // curl with the given options; the reply of its -i output.
  HttpReply Curl(const std::vector<std::string>& options, const std::string& path);
  // A raw request over a socket, read to the end of the connection.
  HttpReply Raw(const std::string& request);
  // A connected client socket (blocking connect on loopback).
  int Connect(int rcvbuf = 0) const;
  // Reads what the server sent until end of connection or the pass limit,
  // passing the server in between.
  static std::string ReadAll(int fd, int maxPasses = 20000);

  static HttpReply Parse(const std::string& raw);

  // The captured log lines.
  static std::vector<std::string>& Log();
  static bool LogHas(const std::string& part);

  TempDir m_dir;

 private:
  std::string m_root;
  int m_port = 0;
};
