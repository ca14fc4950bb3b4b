# The answers of a pipe-mode session of N valid conversions (awk -v n=N):
# every calendar and era spelling, days 1 to 28, every month, years 1 to 4800.
BEGIN {
  srand(1582);
  split("J j G g", calendars, " ");
  split("AD ad BC bc", eras, " ");
  for (i = 1; i <= n; i++) {
    print calendars[1 + int(rand() * 4)];
    print 1 + int(rand() * 28);
    print 1 + int(rand() * 12);
    print 1 + int(rand() * 4800);
    print eras[1 + int(rand() * 4)];
    print (i < n ? (rand() < 0.5 ? "Y" : "y") : "N");
  }
}
