/*
 * wordfreq.c - count how often each word occurs on standard input
 * and print the words in order of falling frequency.
 */

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAXWORD 64  /* longest word kept */

struct word {
    char text[MAXWORD];
    int count;
};

static struct word *words;   /* the table, grown as needed */
static int nwords, capacity;

/* Return the entry for s, adding it when it is new. */
static struct word *lookup(const char *s)
{
    int i;

    for (i = 0; i < nwords; i++)
        if (strcmp(words[i].text, s) == 0)
            return &words[i];
    if (nwords == capacity) {
        capacity = capacity ? 2 * capacity : 128;
        words = realloc(words, capacity * sizeof *words);
        if (words == NULL) {
            fprintf(stderr, "wordfreq: out of memory\n");
            exit(1);
        }
    }
    strncpy(words[nwords].text, s, MAXWORD - 1);
    words[nwords].text[MAXWORD - 1] = '\0';
    words[nwords].count = 0;
    return &words[nwords++];
}

// Order by count, then alphabetically.
static int bycount(const void *a, const void *b)
{
    const struct word *x = a, *y = b;

    if (x->count != y->count)
        return y->count - x->count;
    return strcmp(x->text, y->text);
}

int main(void)
{
    char buf[MAXWORD];
    int c, n = 0, i;

    while ((c = getchar()) != EOF) {
        if (isalpha(c) && n < MAXWORD - 1) {
            buf[n++] = (char)tolower(c);
        } else if (n > 0) {
            buf[n] = '\0';
            lookup(buf)->count++;
            n = 0;
        }
    }
    qsort(words, nwords, sizeof *words, bycount);
    for (i = 0; i < nwords; i++)
        printf("%7d %s\n", words[i].count, words[i].text);  /* "count word" */
    return 0;
}
