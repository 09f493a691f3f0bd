/* A stand-in for the kernel's port permission calls, preloaded into a whole
 * process by the tests: ioperm and iopl report success and grant nothing.
 * The program then starts as if the port range were open, and its first
 * port instruction faults, as when the grant is lost after start-up. */
#include <sys/io.h>

int ioperm(unsigned long from, unsigned long num, int turn_on) {
  (void)from;
  (void)num;
  (void)turn_on;
  return 0;
}

int iopl(int level) {
  (void)level;
  return 0;
}
