#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Runs a command with its standard output, or its standard error, on a file that no shell can
# open, and exits with the command's status, or with 128 plus the number of the signal that
# ended it, as a shell reports it:
#   perl with-output.pl stdout-messages|stderr-messages|stdout-nonblocking-full <command...>
# stdout-messages: standard output is a SOCK_SEQPACKET socket, on which each write is one
#   message. Each message goes on to this script's standard output, and, where there was more
#   than one, a line on its standard error tells how many there were.
# stderr-messages: the same for standard error, with standard output on /dev/full, so that the
#   command fails to write its report and says why.
# stdout-nonblocking-full: standard output is a pipe in non-blocking mode, full, which nobody
#   reads.
use strict;
use warnings;
use Fcntl  qw(F_GETFL F_SETFL O_NONBLOCK);
use POSIX  qw(:errno_h :sys_wait_h _exit dup2);
use Socket qw(AF_UNIX SOCK_SEQPACKET PF_UNSPEC);

my $kind = shift @ARGV;
@ARGV or die "usage: with-output.pl KIND COMMAND...\n";

my ( $ours, $theirs );
my $descriptor = 1;
if ( $kind eq 'stdout-messages' || $kind eq 'stderr-messages' ) {
    socketpair( $ours, $theirs, AF_UNIX, SOCK_SEQPACKET, PF_UNSPEC )
      or die "with-output.pl: socketpair: $!\n";
    $descriptor = 2 if $kind eq 'stderr-messages';
}
elsif ( $kind eq 'stdout-nonblocking-full' ) {
    pipe( $ours, $theirs )                         or die "with-output.pl: pipe: $!\n";
    my $flags = fcntl( $theirs, F_GETFL, 0 )       or die "with-output.pl: fcntl: $!\n";
    fcntl( $theirs, F_SETFL, $flags | O_NONBLOCK ) or die "with-output.pl: fcntl: $!\n";
    while ( defined syswrite( $theirs, 'x' x 4096 ) ) { }
    $! == EAGAIN or die "with-output.pl: filling the pipe: $!\n";
}
else {
    die "with-output.pl: unknown kind '$kind'\n";
}

my $pid = fork // die "with-output.pl: fork: $!\n";
if ( $pid == 0 ) {
    if ( $kind eq 'stderr-messages' ) {
        open( my $full, '>', '/dev/full' ) or die "with-output.pl: /dev/full: $!\n";
        dup2( fileno $full, 1 ) // die "with-output.pl: dup2: $!\n";
    }
    dup2( fileno $theirs, $descriptor ) // die "with-output.pl: dup2: $!\n";
    exec { $ARGV[0] } @ARGV or print {*STDERR} "with-output.pl: $ARGV[0]: $!\n";
    _exit(127);
}
close $theirs;

# The messages, until the command has ended and none is left: whatever else may still hold
# the other end (an emulator's server, say) must not keep this waiting.
my @sizes;
my $ended = 0;
if ( $kind ne 'stdout-nonblocking-full' ) {
    my $out = $descriptor == 1 ? *STDOUT : *STDERR;
    binmode $out;
    while (1) {
        my $ready = '';
        vec( $ready, fileno $ours, 1 ) = 1;
        if ( select( $ready, undef, undef, 0.05 ) > 0 ) {
            my $message;
            defined recv( $ours, $message, 65536, 0 ) or die "with-output.pl: recv: $!\n";
            last if $message eq '';
            push @sizes, length $message;
            syswrite( $out, $message );
        }
        elsif ( $ended || waitpid( $pid, WNOHANG ) == $pid ) {
            last if $ended;
            $ended = 1;
        }
    }
}
waitpid( $pid, 0 ) unless $ended;
my $status = WIFSIGNALED($?) ? 128 + WTERMSIG($?) : WEXITSTATUS($?);

if ( @sizes > 1 ) {
    my $count = @sizes;
    print {*STDERR} "with-output.pl: the command wrote $count messages, where one was due",
      ( map { ( $_ ? ', ' : ': ' ) . "$sizes[$_] bytes" } 0 .. $#sizes ), "\n";
}
exit $status;
