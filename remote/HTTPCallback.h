// The application's hook into the HTTP server: the files the panel supplies
// itself (the test reports as text, downloads of its stored data, a packed
// copy of the user resources), the HTML pages of the document directory with
// their placeholder links replaced by texts of the panel, and the remote
// actions (scene keys, all off, sequence start, stop and rewind) carried in
// a request's query. It runs on the GUI thread inside the server's poll.
#pragma once
#include <sys/stat.h>

#include <string>

#include "LTypes.h"

enum {
  HTTP_SEND_BUFFER_SIZE = 3000000,  // the generated text files
  HTTP_TESTBOOK_SIZE = 655360,      // TestBook.bin
  HTTP_CONFIGDATA_SIZE = 65536,     // ConfigData.bin
  HTTP_STORED_FILE_SIZE = 131072,   // pages.xml and user_resource.tar before they are read
  HTTP_DTEXT_SIZE = 1000,           // the text that stands for a placeholder
  HTTP_DTEXT_ID_SIZE = 260,         // a placeholder id with its terminator
};

// The buffer the text files are generated into (the content the server
// copies for each response, so a later generation leaves a running download
// as it was).
extern u8 u8GSendBuffer[HTTP_SEND_BUFFER_SIZE];

// The hook as the server calls it (HTTPServer.h): HTTP_HOOK_IS_ACTION
// whether the query (text) is an action (1 one of the table, -1 an unknown
// one, 0 no action), HTTP_HOOK_ACTION the action, HTTP_HOOK_STAT stat of a
// virtual file (> 0 when name is one, sb filled; -1 while the packed user
// resources are still being made), HTTP_HOOK_CONTENT content (*data and its
// length; 0 when the server reads the file itself). The
// served pages.xml and the user page files in user_resource.tar have their
// LinkPin texts replaced by 0; the stored files stay as they are.
int i32HTTPServerCallback(int fd, char* name, char* text, struct stat* sb, void** data, unsigned kind);

// Carries out the remote action of a query as received (not decoded):
// "action=scene<c>", "action=off", "action=startseq", "action=stopseq",
// "action=resetseq"; anything else does nothing. A key press waits for the
// loop; while one waits, a newer one replaces it.
void vDoAction(const unsigned char* query);

// The stat record of a virtual file of this size: a world-readable regular
// file without an inode, all its times now.
void GetFileStructForSendBuffer(struct stat* sb, int size);

// The page with its placeholder anchors replaced. With a null destination
// and a destination size of 0 it only counts; otherwise it writes at most the
// destination size. Returns the rewritten length.
long long ParseAndChangeHTML(void* destination, const void* source, long long destinationSize,
                             long long sourceSize);
// The rewriting as a stream: the bytes at stream positions offset to
// offset + size - 1 go to destination (position p at p - offset), stopping
// when the stream reaches offset + size; a size of 0 only counts, to the end
// of the source. Returns the stream position reached.
long long GetDHtml(const unsigned char* source, unsigned char* destination, long long offset, long long size,
                   long long sourceSize);
// The text for a placeholder id (HTML-ready: the panel's own texts are
// escaped), at most size - 1 bytes and a terminator into out; returns its
// length, 0 when the id has none.
int OnGetDText(const unsigned char* id, unsigned char* out, int size);

// The program that packs the user resources, started with tar's arguments;
// empty (the default) is tar, found on the search path.
void vSetHTTPArchiver(const std::string& program);
