/*
 * Sends and receives fixed-size structs over a message socket, optionally with one file descriptor
 * attached as SCM_RIGHTS. Both receive functions go through Receive, which retries interrupted
 * calls, checks the length and settles who owns a passed descriptor; they differ in whether they
 * wait and in how they report its three results.
 */
#include "host/backend/protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::player {

// The receiver gets its own duplicate of `fd`; the caller still owns the original and closes it.
bool SendMessage(int socket, const void* data, std::size_t size, int fd) {
  iovec io{const_cast<void*>(data), size};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  for (;;) {
    // With MSG_NOSIGNAL a vanished peer yields EPIPE, hence false, instead of a SIGPIPE that could
    // end the process.
    const ssize_t n = sendmsg(socket, &msg, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(size)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

namespace {

// One message of exactly `size` bytes, its descriptor to *fd (or closed); -1 when none
// was there (MSG_DONTWAIT), 0 on end of stream or a malformed message, else 1.
int Receive(int socket, void* data, std::size_t size, int* fd, int flags) {
  iovec io{data, size};
  msghdr msg{};
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = recvmsg(socket, &msg, MSG_CMSG_CLOEXEC | flags);
  } while (n < 0 && errno == EINTR);
  // Leaves before *fd is written, so on -1 the caller's variable keeps its old value.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
  int passed = -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
  }
  if (fd) {
    *fd = passed;
  } else if (passed >= 0) {
    close(passed);
  }
  // Length alone misses an oversized message: 60 bytes read into 48 give n == 48, and only
  // MSG_TRUNC tells.
  const bool ok = n == static_cast<ssize_t>(size) && (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
  if (!ok && fd && *fd >= 0) {
    close(*fd);
    *fd = -1;
  }
  return ok ? 1 : 0;
}

}  // namespace

bool ReceiveMessage(int socket, void* data, std::size_t size, int* fd) {
  return Receive(socket, data, size, fd, 0) == 1;
}

Receipt ReceiveMessageIfAny(int socket, void* data, std::size_t size) {
  // -1 must stay apart from 0 here: an empty queue is normal, while 0 means the conversation is
  // over.
  switch (Receive(socket, data, size, nullptr, MSG_DONTWAIT)) {
    case 1: return Receipt::kMessage;
    case -1: return Receipt::kNone;
    default: return Receipt::kGone;
  }
}

}  // namespace host::player
