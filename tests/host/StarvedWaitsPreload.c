// Preloaded into the host by the starved-threads tests: it plays a machine so busy that a woken thread
// is not scheduled for a long while, the same way every run. Once ORBITONE_STARVE_AFTER_MS have passed
// since the process started, every timed condition or semaphore wait of a thread other than the main
// thread returns ORBITONE_STARVE_MS late (default 1500), with its mutex released meanwhile, as a thread
// that has not yet run would hold none. A close that waits for a thread with a deadline and then kills
// it shows at once. Without ORBITONE_STARVE_AFTER_MS nothing changes. At exit it prints how many waits
// it made late (starved_waits=N on stderr), so a test can tell it was in effect.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static struct timespec startTime;
static long starveAfterMs = -1;
static long starveMs = 1500;
static atomic_long starvedWaits;

__attribute__ ((constructor)) static void readSettings (void)
{
    clock_gettime (CLOCK_MONOTONIC, &startTime);
    const char* after = getenv ("ORBITONE_STARVE_AFTER_MS");
    if (after != NULL && *after != '\0')
        starveAfterMs = atol (after);
    const char* late = getenv ("ORBITONE_STARVE_MS");
    if (late != NULL && *late != '\0')
        starveMs = atol (late);
}

__attribute__ ((destructor)) static void printCount (void)
{
    if (starveAfterMs < 0)
        return;
    char line[64];
    const int length = snprintf (line, sizeof (line), "starved_waits=%ld\n", atomic_load (&starvedWaits));
    if (length > 0)
        (void) !write (STDERR_FILENO, line, (size_t) length);
}

static int isStarving (void)
{
    if (starveAfterMs < 0 || syscall (SYS_gettid) == getpid())
        return 0;
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    const long elapsedMs = (now.tv_sec - startTime.tv_sec) * 1000 + (now.tv_nsec - startTime.tv_nsec) / 1000000;
    return elapsedMs >= starveAfterMs;
}

static void stayUnscheduled (void)
{
    atomic_fetch_add (&starvedWaits, 1);
    struct timespec late = { starveMs / 1000, (starveMs % 1000) * 1000000L };
    // clock_nanosleep, not nanosleep: a sleep is no wait this shim delays, and it must not recurse.
    while (clock_nanosleep (CLOCK_MONOTONIC, 0, &late, &late) == EINTR)
    {
    }
}

static void starveHoldingNothing (pthread_mutex_t* mutex)
{
    if (! isStarving())
        return;
    pthread_mutex_unlock (mutex);
    stayUnscheduled();
    pthread_mutex_lock (mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* deadline)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    if (real == NULL)
        real = (int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)) dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2");
    const int result = real (condition, mutex, deadline);
    starveHoldingNothing (mutex);
    return result;
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* deadline)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
    if (real == NULL)
        real = (int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)) dlsym (RTLD_NEXT, "pthread_cond_clockwait");
    const int result = real (condition, mutex, clock, deadline);
    starveHoldingNothing (mutex);
    return result;
}

int sem_timedwait (sem_t* semaphore, const struct timespec* deadline)
{
    static int (*real) (sem_t*, const struct timespec*);
    if (real == NULL)
        real = (int (*) (sem_t*, const struct timespec*)) dlsym (RTLD_NEXT, "sem_timedwait");
    const int result = real (semaphore, deadline);
    const int error = errno;
    if (isStarving())
        stayUnscheduled();
    errno = error;
    return result;
}

int sem_clockwait (sem_t* semaphore, clockid_t clock, const struct timespec* deadline)
{
    static int (*real) (sem_t*, clockid_t, const struct timespec*);
    if (real == NULL)
        real = (int (*) (sem_t*, clockid_t, const struct timespec*)) dlsym (RTLD_NEXT, "sem_clockwait");
    const int result = real (semaphore, clock, deadline);
    const int error = errno;
    if (isStarving())
        stayUnscheduled();
    errno = error;
    return result;
}
